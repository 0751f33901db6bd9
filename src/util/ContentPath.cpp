#include "util/ContentPath.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_set>

namespace fs = std::filesystem;

namespace Tovela {

namespace {
Failure Refuse(const char* reason) { return Failure{reason}; }
}  // namespace

Status ContentPath::IsSafeName(std::string_view relative) {
    if (relative.empty()) return Refuse("empty path");
    if (relative.find('\0') != std::string_view::npos) return Refuse("path holds a NUL");
    if (relative.find('\\') != std::string_view::npos) return Refuse("path holds a backslash");
    if (relative.front() == '/') return Refuse("absolute path");
    size_t start = 0;
    while (start <= relative.size()) {
        size_t slash = relative.find('/', start);
        std::string_view seg = relative.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (seg == "..") return Refuse("path holds a \"..\" segment");
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    if (relative.back() == '/') return Refuse("path names a folder");
    return {};
}

namespace {

// Folders already found to resolve inside their root. Resolving follows links, which costs a
// system call per path component; thousands of files share a few dozen folders. Only folders
// are remembered: a file is always replaced by a rename, which never follows a link.
struct ResolvedFolders {
    std::unordered_set<std::string> inside;
    void Remember(std::string key) {
        if (inside.size() > 4096) inside.clear();
        inside.insert(std::move(key));
    }
};

ResolvedFolders& Folders() {
    static ResolvedFolders folders;
    return folders;
}

// The root as given -> the root resolved; the data directory does not move while we run.
std::optional<fs::path> CanonicalRoot(const std::string& root) {
    static std::string lastRoot;
    static fs::path lastBase;
    if (!lastRoot.empty() && root == lastRoot) return lastBase;
    std::error_code ec;
    fs::path base = fs::weakly_canonical(fs::path(root), ec);
    if (!ec && !base.empty() && base.filename().empty()) base = base.parent_path();
    if (ec || base.empty()) return std::nullopt;
    if (fs::is_directory(base, ec)) {
        lastRoot = root;
        lastBase = base;
    }
    return base;
}

bool Inside(const fs::path& base, const fs::path& resolved) {
    auto [baseEnd, _] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    return baseEnd == base.end() && resolved != base;
}

}  // namespace

Result<std::string> ContentPath::Resolve(const std::string& root, std::string_view relative) {
    TRY(IsSafeName(relative));
    auto canonical = CanonicalRoot(root);
    if (!canonical) return Refuse("the data directory cannot be resolved");
    const fs::path& base = *canonical;
    std::error_code ec;
    fs::path full = base / fs::path(std::string(relative));
    fs::path folder = full.parent_path();
    const std::string key = folder.string();
    if (folder != base && !Folders().inside.count(key)) {
        // Follows links that already exist inside the root: a linked folder pointing outside
        // is caught here even though the name itself looks harmless.
        fs::path resolved = fs::weakly_canonical(folder, ec);
        if (ec) return Refuse("path cannot be resolved");
        if (!Inside(base, resolved)) return Refuse("path resolves outside the data directory");
        // A folder that does not exist yet is created by us, as a folder; remember only those
        // that exist, whose resolution cannot change under us.
        if (fs::is_directory(folder, ec)) Folders().Remember(key);
    }
    return full.string();
}

}  // namespace Tovela
