/*
 * Resolves content names against a temporary root and checks that names leading out of it, by
 * their text or through a symbolic link, are refused with a reason.
 */
#include "launch/ContentPath.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"

namespace Tovela {
namespace {

TEST(ContentPath, RefusesNamesThatLeaveTheRoot) {
    Testing::TempDir root;
    using namespace std::string_literals;
    // The s suffix keeps the embedded null: as a plain literal "a\0b" would end after "a".
    for (std::string bad : {""s, "/etc/passwd"s, "../x"s, "a/../../x"s, "a/.."s, "a\\b"s, "a\0b"s, "dir/"s}) {
        std::string why;
        EXPECT_FALSE(ContentPath::Resolve(root.path(), bad, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
    // Two dots inside a file name are no parent step.
    auto ok = ContentPath::Resolve(root.path(), "lobby/./main..bundle");
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::filesystem::path(*ok).filename(), "main..bundle");
}

TEST(ContentPath, RefusesALinkInsideTheRootThatPointsOutside) {
    Testing::TempDir root, outside("outside");
    std::filesystem::create_directory_symlink(outside.path(), root / "escape");
    std::string why;
    EXPECT_FALSE(ContentPath::Resolve(root.path(), "escape/file", &why));
    EXPECT_NE(why.find("outside"), std::string::npos);
    // Neither the root's trailing slash nor a missing file prevents resolving.
    EXPECT_TRUE(ContentPath::Resolve(root.path() + "/", "inside/file"));
}

}  // namespace
}  // namespace Tovela
