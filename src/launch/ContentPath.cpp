/*
 * Checks a relative content path in two stages: `IsSafeName` judges the text alone, then `Resolve`
 * joins it to the root and compares the result with the root on disk.
 */
#include "launch/ContentPath.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace Tovela {

namespace {
bool Refuse(std::string* why, const char* reason) {
    if (why) *why = reason;
    return false;
}
}  // namespace

bool ContentPath::IsSafeName(std::string_view relative, std::string* why) {
    if (relative.empty()) return Refuse(why, "empty path");
    if (relative.find('\0') != std::string_view::npos) return Refuse(why, "path holds a NUL");
    if (relative.find('\\') != std::string_view::npos) return Refuse(why, "path holds a backslash");
    if (relative.front() == '/') return Refuse(why, "absolute path");
    size_t start = 0;
    // Whole segments are compared, so `a/../b` is refused at its second segment while `a..b`
    // passes.
    while (start <= relative.size()) {
        size_t slash = relative.find('/', start);
        std::string_view seg = relative.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (seg == "..") return Refuse(why, "path holds a \"..\" segment");
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    if (relative.back() == '/') return Refuse(why, "path names a folder");
    return true;
}

std::optional<std::string> ContentPath::Resolve(const std::string& root, std::string_view relative, std::string* why) {
    if (!IsSafeName(relative, why)) return std::nullopt;
    std::error_code ec;
    fs::path base = fs::weakly_canonical(fs::path(root), ec);
    // A root written with a trailing slash can end in an empty component, which would match
    // nothing in the comparison below.
    if (!ec && !base.empty() && base.filename().empty()) base = base.parent_path();
    if (ec || base.empty()) {
        Refuse(why, "the data directory cannot be resolved");
        return std::nullopt;
    }
    fs::path full = base / fs::path(std::string(relative));
    // Follows links that already exist inside the root: a linked folder pointing outside is
    // caught here even though the name itself looks harmless.
    fs::path resolved = fs::weakly_canonical(full, ec);
    if (ec) {
        Refuse(why, "path cannot be resolved");
        return std::nullopt;
    }
    // Comparing by component matters: `/data/app2/x` starts with the text `/data/app` but differs
    // from it at the second folder. A name such as `.`, which leads to the root itself, is refused
    // too.
    auto [baseEnd, _] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    if (baseEnd != base.end() || resolved == base) {
        Refuse(why, "path resolves outside the data directory");
        return std::nullopt;
    }
    return full.string();
}

}  // namespace Tovela
