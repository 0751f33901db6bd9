#include "launch/ContentRollback.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "launch/BuildConfig.h"
#include "launch/GloablVersionTool.h"
#include "launch/UpdateManager.h"
#include "launch/VersionInfo.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "util/ContentPath.h"
#include "util/CsvText.h"

using Engine::Log;
namespace fs = std::filesystem;

namespace Tovela {

namespace {

std::string ManifestPath() {
    return Engine::Application::persistentDataPath() + "/" + BuildConfig::versionFileName;
}

// The version of the installed manifest (its first line); empty when none reads.
std::string InstalledVersion() {
    std::ifstream in(ManifestPath(), std::ios::binary);
    if (!in) return {};
    std::string line;
    std::getline(in, line);
    CsvText::Reader reader(line);
    std::vector<std::string> fields;
    return reader.Next(fields) ? fields[0] : std::string();
}

std::string ShippedVersion() {
    auto* manager = UpdateManager::HasInstance() ? UpdateManager::Instance()
                                                 : Engine::Object::FindObjectOfType<UpdateManager>();
    return manager ? manager->ShippedVersion() : std::string();
}

// Downloaded content is what the app can fall back from: a version other than the shipped one.
// Without a shipped version nothing tells the two apart, and nothing is counted.
bool IsDownloaded(const std::string& installed) {
    if (installed.empty()) return false;
    const std::string shipped = ShippedVersion();
    return !shipped.empty() && installed != shipped;
}

struct Failures {
    int count = 0;
    std::string version;
};

Failures ReadFailures() {
    const std::string text = Engine::PlayerPrefs::GetString(ContentRollback::kFailuresKey);
    Failures f;
    auto space = text.find(' ');
    if (space == std::string::npos) return {};
    auto [end, ec] = std::from_chars(text.data(), text.data() + space, f.count);
    if (ec != std::errc() || end != text.data() + space || f.count < 0) return {};
    f.version = text.substr(space + 1);
    return f;
}

void ClearFailures() {
    if (Engine::PlayerPrefs::HasKey(ContentRollback::kFailuresKey))
        Engine::PlayerPrefs::DeleteKey(ContentRollback::kFailuresKey);
}

void MarkBad(const std::string& version) {
    auto bad = ContentRollback::BadVersions();
    if (std::find(bad.begin(), bad.end(), version) != bad.end()) return;
    std::string text = Engine::PlayerPrefs::GetString(ContentRollback::kBadVersionsKey);
    if (!text.empty()) text += '\n';
    text += version;
    Engine::PlayerPrefs::SetString(ContentRollback::kBadVersionsKey, text);
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Removes every file the installed manifest names, and the manifest. The manifest goes first
// and durably: from then on the first-start check copies the shipped content, whatever a kill
// leaves of the rest. Other files of the data directory (the preference store, cached
// pictures) are not content and stay.
void RemoveInstalled() {
    const std::string root = Engine::Application::persistentDataPath();
    std::ifstream in(ManifestPath(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // A manifest with a bad line still names what came before it.
    auto parsed = VersionInfo::Parse(std::move(text), true);
    std::error_code ec;
    fs::remove(ManifestPath(), ec);
    if (ec) Log::Error("cannot remove " + ManifestPath() + ": " + ec.message());
    SyncFolder(root);
    std::vector<std::string> paths = {BuildConfig::configFileName};
    if (parsed.info)
        for (const auto& r : parsed.info->records()) paths.emplace_back(r.path);
    int removed = 0;
    for (const auto& p : paths) {
        auto full = ContentPath::Resolve(root, p);
        if (!full) continue;  // never written by us either
        std::error_code rm;
        if (fs::remove(*full, rm)) ++removed;
    }
    Log::Info("removed " + std::to_string(removed) + " installed files");
}

}  // namespace

void ContentRollback::StartEnded(bool returned) {
    const std::string installed = InstalledVersion();
    if (returned || !IsDownloaded(installed)) {
        ClearFailures();
        return;
    }
    Failures f = ReadFailures();
    int count = f.version == installed ? f.count + 1 : 1;
    Engine::PlayerPrefs::SetString(kFailuresKey, std::to_string(count) + " " + installed);
    Log::Warning("content " + installed + " failed to start (" + std::to_string(count) + " of " +
                 std::to_string(kFailedStartsBeforeRollback) + " boots in a row)");
}

bool ContentRollback::RollBackIfFailing() {
    const std::string installed = InstalledVersion();
    if (!IsDownloaded(installed)) return false;
    const bool failing = FailedStarts(installed) >= kFailedStartsBeforeRollback;
    if (!failing && !IsBad(installed)) return false;
    // Marked first: a kill from here on can only repeat the removal, never take the version again.
    MarkBad(installed);
    Log::Warning("content " + installed +
                 (failing ? " failed to start on " + std::to_string(kFailedStartsBeforeRollback) + " boots in a row"
                          : " is marked bad") +
                 "; going back to the shipped content " + ShippedVersion());
    RemoveInstalled();
    ClearFailures();
    // Nothing in memory may name the removed files; the copy and the check read afresh.
    GloablVersionTool::localVersionInfo.reset();
    if (UpdateManager::HasInstance()) UpdateManager::Instance()->localVersionInfo.reset();
    return true;
}

bool ContentRollback::RefusesUpdate(const std::string& offered, const std::string& installed) {
    if (offered == installed || !IsBad(offered)) return false;
    Log::Warning("content " + offered + " failed to start before; staying on " + installed);
    return true;
}

bool ContentRollback::IsBad(const std::string& version) {
    auto bad = BadVersions();
    return std::find(bad.begin(), bad.end(), version) != bad.end();
}

std::vector<std::string> ContentRollback::BadVersions() {
    std::vector<std::string> out;
    const std::string text = Engine::PlayerPrefs::GetString(kBadVersionsKey);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

int ContentRollback::FailedStarts(const std::string& version) {
    Failures f = ReadFailures();
    return f.version == version ? f.count : 0;
}

}  // namespace Tovela
