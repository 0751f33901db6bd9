// Writes the script API reference and the LuaLS annotation file from the binding
// registrations, or (--check) fails when the checked-in files differ from what it would write.
//
//   tovela-script-api-docs <reference.md> <annotations.lua>
//   tovela-script-api-docs --check <reference.md> <annotations.lua>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "script/ScriptApi.h"

namespace {

// A file that cannot be opened reads as empty text, because the iterators of a failed stream start
// at the end. Binary mode keeps line endings untranslated, so the check compares exact bytes.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A failed open leaves the stream in a failed state, so the one test after the insertion reports
// that too.
bool Write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

// Exit codes: 0 for success, 1 for a stale or unwritable file, 2 for wrong usage.
int main(int argc, char** argv) {
    bool check = argc == 4 && std::string(argv[1]) == "--check";
    if (argc != 3 && !check) {
        std::fprintf(stderr, "usage: %s [--check] <reference.md> <annotations.lua>\n", argv[0]);
        return 2;
    }
    std::string md = Tovela::ScriptApi::ReferenceMarkdown();
    std::string lua = Tovela::ScriptApi::Annotations();
    // The flag shifts both paths one place to the right.
    std::string mdPath = argv[check ? 2 : 1];
    std::string luaPath = argv[check ? 3 : 2];
    if (check) {
        // Both files are compared before returning, so one run names each stale file.
        bool stale = false;
        if (Read(mdPath) != md) {
            std::fprintf(stderr, "%s is stale: run `make docs` (cmake --build build --target script-api-docs)\n", mdPath.c_str());
            stale = true;
        }
        if (Read(luaPath) != lua) {
            std::fprintf(stderr, "%s is stale: run `make docs` (cmake --build build --target script-api-docs)\n", luaPath.c_str());
            stale = true;
        }
        return stale ? 1 : 0;
    }
    // If the first write fails the second is not tried, hence a message naming both paths.
    if (!Write(mdPath, md) || !Write(luaPath, lua)) {
        std::fprintf(stderr, "cannot write %s or %s\n", mdPath.c_str(), luaPath.c_str());
        return 1;
    }
    std::printf("wrote %s and %s\n", mdPath.c_str(), luaPath.c_str());
    return 0;
}
