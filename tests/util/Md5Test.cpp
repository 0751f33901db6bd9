#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "util/FileTool.h"
#include "util/Md5.h"
#include "util/UtilFixtures.h"

using Tovela::FileTool;
using Tovela::Md5;
using Tovela::Test::Put;
using Tovela::Test::UtilDir;

namespace {

// The digest of the system's md5sum, a peer that nobody here wrote.
std::string Md5sum(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("md5sum '" + path + "'").c_str(), "r"), pclose);
    char line[64] = {};
    if (!pipe || !fgets(line, sizeof line, pipe.get())) return "";
    return std::string(line, 32);
}

}  // namespace

TEST(Md5, KnownDigestsAndFilesAcrossReadBlocks) {
    EXPECT_EQ(Md5::OfBytes("").value(), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5::OfBytes("abc").value(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(FileTool::GetMD5Hash(std::string_view("abc")).value(), "900150983cd24fb0d6963f7d28e17f72");

    UtilDir dir;
    std::string big;
    big.reserve(3u << 20);
    for (size_t i = 0; big.size() < (3u << 20) + 17; ++i) big.push_back(static_cast<char>(i * 7919 % 251));
    Put(dir / "big.bin", big);
    Put(dir / "empty", "");
    EXPECT_EQ(FileTool::GetFileMd5(dir / "big.bin").value(), Md5sum(dir / "big.bin"));
    EXPECT_EQ(Md5::OfBytes(big).value(), Md5sum(dir / "big.bin"));

    // A missing file answers an empty string; an empty file the digest of zero bytes.
    EXPECT_EQ(FileTool::GetFileMd5(dir / "missing").value(), "");
    EXPECT_EQ(FileTool::GetFileMd5(dir / "empty").value(), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5, ReadFailureCarriesTheMessageAndTheCause) {
    UtilDir dir;
    auto digest = FileTool::GetFileMd5(dir.path());  // a folder exists but cannot be read as a file
    ASSERT_FALSE(digest);
    EXPECT_EQ(digest.error().rfind("GetMD5HashFromFile() fail,error:", 0), 0u) << digest.error();
    EXPECT_NE(digest.error().find(dir.path()), std::string::npos);
}
