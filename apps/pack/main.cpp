// tovela-pack: the content build. `build` turns a content source tree into a package folder;
// `publish` lays a package out as an update-server tree; `init` writes a starter tree; `serve`
// builds, publishes and serves a tree locally. See docs/content-pipeline.md.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "ContentSource.h"
#include "PackageBuilder.h"
#include "ProgressBar.h"
#include "Publisher.h"
#include "Serve.h"
#include "Starter.h"
#include "util/ContentPlatform.h"

using namespace Tovela::Pack;

namespace {

// Prints every warning and then every error to stderr. Warnings leave the exit code at 0; a single
// error makes it 1.
int Report(const Diagnostics& d) {
    for (const auto& w : d.warnings) std::fprintf(stderr, "tovela-pack: warning: %s\n", w.c_str());
    for (const auto& e : d.errors) std::fprintf(stderr, "tovela-pack: error: %s\n", e.c_str());
    return d.errors.empty() ? 0 : 1;
}

// --no-progress is tested first, so it wins when both flags are given. With neither flag the mode
// is Auto.
ProgressBar::Mode ModeOf(bool progress, bool noProgress) {
    if (noProgress) return ProgressBar::Mode::Never;
    return progress ? ProgressBar::Mode::Always : ProgressBar::Mode::Auto;
}

// The player beside this tool in a build tree (apps/pack and apps/player), else by name.
std::string PlayerCommand() {
    // The error_code overload reports a link that cannot be read through ec instead of throwing,
    // and the bare name below is then the answer.
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // The first parent_path drops the file name and the second drops the tool's folder:
        // /b/apps/pack/tovela-pack leads to /b/apps/player/tovela-player. The path is used only if
        // it may be executed.
        auto player = self.parent_path().parent_path() / "player" / "tovela-player";
        if (::access(player.c_str(), X_OK) == 0) return player.string();
    }
    return "tovela-player";
}

}  // namespace

// Declares all subcommands and their options, parses once, then runs the subcommand that was
// named. The options are bound to these local variables by reference, so the variables have to
// live until the parse is over. init, serve and build return from their own branches, and publish
// is what remains at the end.
int main(int argc, char** argv) {
    CLI::App app{"tovela-pack: builds content packages and lays them out for the update server"};
    // Exactly one subcommand must be given. The code after the build branch relies on this: it
    // takes for granted that publish was chosen.
    app.require_subcommand(1);
    // Stays 0 when -j is not given. These three options belong to the tool itself, so they are
    // written before the subcommand: tovela-pack -j 4 build SRC OUT.
    int jobs = 0;
    bool progress = false, noProgress = false;
    app.add_option("-j,--jobs", jobs, "worker threads (default: one per core)")->check(CLI::NonNegativeNumber);
    app.add_flag("--progress", progress, "draw the progress bar even when stderr is not a terminal");
    app.add_flag("--no-progress", noProgress, "never draw the progress bar");

    std::string source, output;
    ContentSource::Options scan;
    CLI::App* build = app.add_subcommand("build", "build a package folder from a content source tree");
    // ExistingDirectory is checked during the parse, so a wrong path ends the run before any scan
    // starts.
    build->add_option("source", source, "content source tree")->required()->check(CLI::ExistingDirectory);
    build->add_option("output", output, "package folder to write (replaced as a whole)")->required();
    build->add_option("--version", scan.version, "content version (default: the \"version\" of config.json)");
    build->add_option("--config", scan.configPath, "launch configuration to use instead of <source>/config.json");

    std::string package, server;
    PublishOptions publish;
    CLI::App* pub = app.add_subcommand("publish", "lay out a package as an update-server tree");
    pub->add_option("package", package, "package folder written by build")->required()->check(CLI::ExistingDirectory);
    pub->add_option("server", server, "root of the update-server tree (created when missing)")->required();
    pub->add_option("--platform", publish.platform, "platform folder: " + Tovela::ContentPlatform::FolderList())
        ->required();
    pub->add_option("--channel", publish.channels, "channel to point at the new version (repeatable; default: the "
                                                   "package configuration's channel)");
    pub->add_option("--previous", publish.previous, "version to compare with (default: the channel's current one)");

    std::string initDir;
    CLI::App* init = app.add_subcommand("init", "write a minimal content source tree that builds and boots");
    init->add_option("folder", initDir, "folder to write (new, or empty)")->required();

    ServeOptions serve;
    CLI::App* srv = app.add_subcommand("serve", "build, publish and serve a content source tree on 127.0.0.1");
    srv->add_option("source", serve.source, "content source tree")->required()->check(CLI::ExistingDirectory);
    srv->add_option("--work", serve.work, "work folder (default: <source>.serve beside the source)");
    srv->add_option("--port", serve.port, "port on 127.0.0.1 (default: the work folder's, else 8000; 0 picks a free one)")
        ->check(CLI::Range(0, 65535));
    srv->add_option("--platform", serve.platform, "platform folder: " + Tovela::ContentPlatform::FolderList());

    // On a parse error or --help this macro prints the message and returns from main, so the code
    // below sees only options that passed their checks.
    CLI11_PARSE(app, argc, argv);
    // Made after the parse because its mode depends on the flags. build and publish get a pointer
    // to it, so it must outlive both calls.
    ProgressBar bar(ModeOf(progress, noProgress));

    if (*init) {
        auto written = Starter::Write(initDir);
        if (!written) {
            std::fprintf(stderr, "tovela-pack: error: %s\n", written.error().c_str());
            return 1;
        }
        std::printf("wrote a starter content tree in %s:\n", initDir.c_str());
        for (const auto& f : written.value()) std::printf("  %s\n", f.c_str());
        std::printf("next: tovela-pack serve %s   (docs/getting-started.md walks through it)\n", initDir.c_str());
        return 0;
    }
    if (*srv) {
        // Checks the default as well as a typed value, and stops before any building begins if the
        // name is unknown. From here on the canonical spelling is used.
        auto platform = Tovela::ContentPlatform::CanonicalFolder(serve.platform);
        if (!platform) {
            std::fprintf(stderr, "tovela-pack: error: --platform: \"%s\" is not one of %s\n", serve.platform.c_str(),
                         Tovela::ContentPlatform::FolderList().c_str());
            return 1;
        }
        serve.platform = *platform;
        serve.jobs = jobs;
        serve.playerCommand = PlayerCommand();
        return Serve::Run(serve);
    }

    if (*build) {
        Diagnostics d;
        // The plan may be empty when the scan fails. The && below then skips the build, so an
        // empty plan is never dereferenced. Both steps add to the same d, so one Report covers
        // them.
        auto plan = ContentSource::Scan(source, scan, d);
        BuildSummary summary;
        bool ok = plan && PackageBuilder::Build(*plan, output, {jobs, &bar, false}, d, &summary);
        // Reported whether or not the build worked, so a failure shows its errors and a success
        // shows its warnings ahead of the summary.
        int code = Report(d);
        if (ok)
            std::printf("built %s: content version %s, %zu bundles, %zu files, %.1f MB\n", output.c_str(),
                        plan->version.c_str(), summary.bundles, summary.files, static_cast<double>(summary.bytes) / 1e6);
        // A failed build exits with 1 even if it recorded no error, and a finished one still exits
        // with 1 if d holds an error.
        return ok ? code : 1;
    }
    // An unknown name is passed on as it was typed, unlike in serve, which rejects it here in
    // main.
    publish.platform = Tovela::ContentPlatform::CanonicalFolder(publish.platform).value_or(publish.platform);
    publish.jobs = jobs;
    publish.progress = &bar;
    Diagnostics d;
    PublishSummary summary;
    bool ok = Publisher::Publish(package, server, publish, d, &summary);
    int code = Report(d);
    if (!ok) return 1;
    std::string channels;
    // The separator goes in front of every entry but the first, so channels 1 and 3 read "1, 3".
    for (int32_t c : summary.channels) channels += (channels.empty() ? "" : ", ") + std::to_string(c);
    if (summary.alreadyPublished)
        std::printf("version %s was already published for %s; channel %s now on it\n", summary.version.c_str(),
                    publish.platform.c_str(), channels.c_str());
    else
        std::printf("published %s for %s (channel %s): %zu files uploaded (%.1f MB), %zu kept from earlier versions%s%s\n",
                    summary.version.c_str(), publish.platform.c_str(), channels.c_str(), summary.uploaded,
                    static_cast<double>(summary.uploadedBytes) / 1e6, summary.kept,
                    summary.previous.empty() ? "" : ", compared with ", summary.previous.c_str());
    return code;
}
