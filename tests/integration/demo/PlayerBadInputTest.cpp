// The player on a setup it cannot run: one line saying why, exit 2 before the first frame, an
// installed writable directory left as it was and nothing created.
#include "DemoFixture.h"

namespace Tovela::Test {

namespace {

// Runs the real player as a child process against set-ups it has to refuse, and checks both its
// answer and what is left on disk. The first test walks a table: a row's function lays out files
// and returns the two directories, the loop adds the fixed and the row's own arguments, and one
// set of checks serves the whole table. The second test takes away directory rights instead, so it
// also has to settle which account the player runs under. Directories are named after the cases,
// so case names must stay unique and usable as a folder name.
struct BadSetup {
    const char* name;
    // Prepares the case under `root` and gives the player's --package-dir and --data-dir.
    std::function<std::pair<fs::path, fs::path>(const fs::path& root)> prepare;
    int exitCode;
    // Searched for as a substring, because in many rows a path that depends on the test's
    // directory follows the text.
    const char* message;
    std::vector<std::string> extra = {};  // more arguments
    // Left empty, no file is written and --input is not passed.
    std::string input = {};               // an --input file's text
};

}  // namespace

TEST_F(DemoTest, PlayerRefusesABadSetupWithOneLineAndKeepsWhatIsInstalled) {
    // An installed writable directory the player must not touch when it cannot start.
    auto installed = [](const fs::path& root) {
        // The folder must be called "data" directly under the case's root: the check after the run
        // looks there for versions.csv.
        fs::path data = root / "data";
        WriteFile(data / "versions.csv", "1.0.0\n");
        return data;
    };
    // Built once and shared by the rows whose fault lies elsewhere, so the player gets past the
    // package checks and reaches the fault meant.
    fs::path good = root_ / "good-package";
    StarterPackage(good);
    // A fatal assertion inside a helper returns from that helper only, so the test has to stop
    // itself here.
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<BadSetup> cases = {
        {"missing package directory",
         [&](const fs::path& root) { return std::pair{root / "no-such-package", installed(root)}; }, 2,
         "tovela-player: the package directory "},
        {"refused with a data directory still to make",
         [&](const fs::path& root) { return std::pair{root / "no-such-package", root / "new/deeper/data"}; }, 2,
         "tovela-player: the package directory "},
        {"package path is a file",
         [&](const fs::path& root) {
             WriteFile(root / "package-file", "x");
             return std::pair{root / "package-file", installed(root)};
         },
         2, "tovela-player: the package directory "},
        {"data directory below a file",
         [&](const fs::path& root) {
             // A regular file stands where a parent directory is needed, so "plain-file/data"
             // can't be created under any account.
             WriteFile(root / "plain-file", "x");
             return std::pair{good, root / "plain-file/data"};
         },
         2, "tovela-player: cannot use the writable directory "},
        {"package without the loading screen",
         [&](const fs::path& root) {
             // The directory exists but is empty, which gets past the missing-directory refusal
             // and on to the loading screen.
             fs::create_directories(root / "package");
             return std::pair{root / "package", installed(root)};
         },
         2, "tovela-player: the package has no loading screen: "},
        {"loading screen bundle without its template",
         [&](const fs::path& root) {
             fs::create_directories(root / "package");
             // Puts a different bundle under the loading screen's file name: the file is found,
             // but the template "uiinit" is not in it.
             fs::copy_file(good / "luabytes/start", root / "package/uiinit");
             return std::pair{root / "package", installed(root)};
         },
         2, "holds no template \"uiinit\""},
        {"unknown platform",
         [&](const fs::path& root) { return std::pair{good, root / "new/data"}; }, 2,
         "tovela-player: unknown platform 'IPhonePlayer' (one of Android, iOS, OSX, StandaloneWindows64, WebGL)",
         {"--platform", "IPhonePlayer"}},
        {"input event of no known kind", [&](const fs::path& root) { return std::pair{good, root / "new/data"}; }, 2,
         "input.txt:3: \"click\" is not an input event (tap, drag, type, turn)", {}, "# menu\n10 tap 1,2\n+5 click Play\n"},
        {"input frames that go back", [&](const fs::path& root) { return std::pair{good, root / "new/data"}; }, 2,
         "input.txt:2: frame 3 comes before the event above it", {}, "10 tap Play\n3 type x\n"},
        {"input turn to nowhere", [&](const fs::path& root) { return std::pair{good, root / "new/data"}; }, 2,
         "input.txt:1: turn wants one way", {}, "1 turn sideways\n"},
        {"safe area that leaves nothing of the screen",
         [&](const fs::path& root) { return std::pair{good, root / "new/data"}; }, 2,
         "tovela-player: --safe-area wants LEFT,TOP,RIGHT,BOTTOM pixels that leave part of the 100x100 screen",
         {"--screen", "100x100", "--safe-area", "60,0,50,0"}},
        {"input drag with one end", [&](const fs::path& root) { return std::pair{good, root / "new/data"}; }, 2,
         "input.txt:1: drag wants two targets", {}, "1 drag Menu/Volume\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder per case keeps one row's leftovers from satisfying or breaking the checks of
        // the next.
        fs::path root = root_ / c.name;
        auto [package, data] = c.prepare(root);
        std::vector<std::string> argv = {kPlayer, "--package-dir", package.string(), "--data-dir", data.string(),
                                         "--stepped", "--frames", "300"};
        // The safe area row, for example, adds insets of 60 on the left and 50 on the right: 110
        // pixels of a screen 100 wide, so nothing is left.
        argv.insert(argv.end(), c.extra.begin(), c.extra.end());
        if (!c.input.empty()) {
            WriteFile(root / "input.txt", c.input);
            argv.insert(argv.end(), {"--input", (root / "input.txt").string()});
        }
        RunResult r = RunCommand(argv, root_);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.all();
        EXPECT_NE(r.all().find(c.message), std::string::npos) << r.all();
        // With nothing on standard output, the message found above must have come from standard
        // error.
        EXPECT_EQ(r.out, "") << "a refused set-up runs no frame";
        // Applies to the rows that called installed(); the others have no such folder to compare.
        if (fs::exists(root / "data")) {
            EXPECT_EQ(ReadFile(root / "data/versions.csv"), "1.0.0\n");
        }
        // Rows with a directory still to make put it below "new", so checking this top folder also
        // catches a parent created on the way to new/deeper/data.
        EXPECT_FALSE(fs::exists(root / "new")) << "a refused set-up creates nothing";
    }
}

TEST_F(DemoTest, PlayerRefusesDirectoriesItMayNotUse) {
    // Permissions bind everybody but root: run as root (as CI does), the player runs as an
    // unprivileged account that owns the folders.
    std::optional<Account> as;
    // Root passes permission checks whatever the mode bits say, so the refusals would not happen
    // under it.
    if (::geteuid() == 0) {
        as = UnprivilegedAccount();
        ASSERT_TRUE(as) << "no unprivileged account (\"nobody\") to run the player as";
        // Execute without read lets the other account pass through to the case folders below. The
        // bit is added, so the existing rights stay.
        fs::permissions(root_, fs::perms::others_exec, fs::perm_options::add);
    }

    struct Case {
        const char* name;
        // Each row restricts one directory and leaves the other at full owner rights, so the
        // message can only be about the restricted one.
        fs::perms packagePerms, dataPerms;
        const char* message;
    };
    const fs::perms all = fs::perms::owner_all;
    // Read and execute (0500) lets the owner enter and list but create no file; execute alone
    // (0100) lets the owner enter but not list.
    const std::vector<Case> cases = {
        {"writable directory refuses files", all, fs::perms::owner_read | fs::perms::owner_exec,
         "tovela-player: cannot write to the writable directory "},
        {"package directory cannot be read", fs::perms::owner_exec, all, "tovela-player: cannot read the package directory "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path package = root_ / c.name / "package", data = root_ / c.name / "data";
        StarterPackage(package);
        fs::create_directories(data);
        if (as) {
            // The rows set owner bits, which govern the player only if its account owns the
            // folders. This comes after the files are made, so that they are handed over too.
            GiveTo(root_ / c.name, *as);
        }
        // Rights go last: an ordinary user could no longer fill the directories once they are
        // restricted.
        fs::permissions(package, c.packagePerms);
        fs::permissions(data, c.dataPerms);
        // When the test is not run as root, the account is empty and the player keeps the current
        // user.
        RunResult r = RunCommand({kPlayer, "--package-dir", package.string(), "--data-dir", data.string(), "--stepped",
                                  "--frames", "300"},
                                 root_, 60, as);
        // Restored before the checks, so the directories can be listed and deleted again whatever
        // the outcome.
        fs::permissions(package, all);
        fs::permissions(data, all);
        EXPECT_EQ(r.exitCode, 2) << r.all();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.all();
    }
}

}  // namespace Tovela::Test
