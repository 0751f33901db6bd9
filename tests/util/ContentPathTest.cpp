/*
 * Checks that a content name resolves to a path below its root or is refused with a reason, judged
 * by the name's spelling and by where a link on the way leads.
 */
#include "util/ContentPath.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"

namespace Tovela {
namespace {

TEST(ContentPath, RefusesNamesThatLeaveTheRoot) {
    Testing::TempDir root;
    using namespace std::string_literals;
    // The s suffix keeps the zero byte inside the name; a plain C string would end there and pass
    // as "a".
    for (std::string bad : {""s, "/etc/passwd"s, "../x"s, "a/../../x"s, "a/.."s, "a\\b"s, "a\0b"s, "dir/"s}) {
        auto refused = ContentPath::Resolve(root.path(), bad);
        EXPECT_FALSE(refused) << bad;
        EXPECT_FALSE(refused.error().empty()) << bad;
    }
    // Dots are refused only as a whole ".." step, not within a name.
    auto ok = ContentPath::Resolve(root.path(), "lobby/./main..bundle");
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::filesystem::path(*ok).filename(), "main..bundle");
}

TEST(ContentPath, RefusesALinkInsideTheRootThatPointsOutside) {
    Testing::TempDir root, outside("outside");
    std::filesystem::create_directory_symlink(outside.path(), root / "escape");
    auto refused = ContentPath::Resolve(root.path(), "escape/file");
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error().find("outside"), std::string::npos);
    // The target need not exist to be resolved.
    EXPECT_TRUE(ContentPath::Resolve(root.path() + "/", "inside/file"));
}

}  // namespace
}  // namespace Tovela
