/*
 * Translates between runtime platforms and content folder names through one constant table, which
 * lookups scan from the top, so the first matching row wins. Names are compared without regard to
 * ASCII case, but the spelling handed back is the table's own. A platform or name without a row
 * gives an empty optional, not a default.
 */
#include "util/ContentPlatform.h"

#include <array>

namespace Tovela::ContentPlatform {

namespace {

using Engine::RuntimePlatform;

struct Entry {
    const char* folder;
    RuntimePlatform platform;
};

// The first entry of a folder is the platform a name stands for.
constexpr std::array<Entry, 7> kEntries{{
    {"Android", RuntimePlatform::Android},
    {"iOS", RuntimePlatform::IPhonePlayer},
    {"OSX", RuntimePlatform::OSXPlayer},
    {"OSX", RuntimePlatform::OSXEditor},
    {"StandaloneWindows64", RuntimePlatform::WindowsPlayer},
    {"StandaloneWindows64", RuntimePlatform::WindowsEditor},
    {"WebGL", RuntimePlatform::WebGLPlayer},
}};

// Folds A to Z alone, so the result does not depend on the locale; other bytes must match exactly.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The pointer leads into the constant table and stays valid. For "osx" it is the OSXPlayer row,
// which stands before OSXEditor.
const Entry* Find(std::string_view folder) {
    for (const auto& e : kEntries)
        if (SameIgnoringCase(e.folder, folder)) return &e;
    return nullptr;
}

}  // namespace

std::optional<std::string> FolderOf(RuntimePlatform platform) {
    for (const auto& e : kEntries)
        if (e.platform == platform) return e.folder;
    return std::nullopt;
}

std::optional<RuntimePlatform> PlatformOf(std::string_view folder) {
    if (const Entry* e = Find(folder)) return e->platform;
    return std::nullopt;
}

std::optional<std::string> CanonicalFolder(std::string_view folder) {
    if (const Entry* e = Find(folder)) return std::string(e->folder);
    return std::nullopt;
}

std::string FolderList() {
    std::string list;
    std::string_view last;
    for (const auto& e : kEntries) {
        // Compares with the previous row alone, so rows that share a folder must stay adjacent or
        // the name is listed twice.
        if (e.folder == last) continue;
        if (!list.empty()) list += ", ";
        list += e.folder;
        last = e.folder;
    }
    return list;
}

}  // namespace Tovela::ContentPlatform
