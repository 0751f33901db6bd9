/*
 * Answers questions about the host from system calls and /proc/cpuinfo, with a fallback value
 * where a query fails. The model override and the device id are kept in one process-wide State.
 * The id is looked for in that cache, then in its file, and is otherwise made from random digits
 * and written back when there is a path for it.
 */
#include "platform/engine/SystemInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

#include "platform/engine/Application.h"

namespace Engine {

namespace {

struct State {
    std::string model;
    std::string idPath;  // the file the cached id came from ("" for a process-only id)
    std::string id;
};

State& S() {
    static State s;
    return s;
}

// Accepts just the form NewId makes. Any other file content makes ReadId return an empty string,
// which leads to a new id.
bool IsId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string NewId() {
    std::random_device rd;
    std::string id;
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) id += hex[rd() & 15u];
    return id;
}

std::string ReadId(const std::string& path) {
    std::ifstream in(path);
    std::string s;
    std::getline(in, s);
    return IsId(s) ? s : "";
}

// A temporary file renamed over the target, so a crash never leaves half an id behind.
bool WriteId(const std::string& path, const std::string& id) {
    const std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(id.data(), 1, id.size(), f) == id.size();
    // fclose flushes the buffer, so a full disk may show up only here. It stands before "&& ok" so
    // that the file is closed even after a short write.
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

}  // namespace

std::string SystemInfo::deviceModel() { return S().model.empty() ? defaultDeviceModel() : S().model; }

void SystemInfo::SetDeviceModel(const std::string& model) { S().model = model; }

std::string SystemInfo::deviceName() {
    char buf[256] = {};
    // One byte of the zero-filled buffer is held back, so a truncated name still ends in a
    // terminator.
    if (gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return "localhost";
    return buf;
}

std::string SystemInfo::deviceUniqueIdentifier() {
    State& s = S();
    const std::string& dir = Application::persistentDataPath();
    const std::string path = dir.empty() ? "" : dir + "/.deviceid";
    // The cached id counts for one path only; when the data directory changes, the id is read or
    // made again.
    if (!s.id.empty() && s.idPath == path) return s.id;
    std::string id = path.empty() ? "" : ReadId(path);
    if (id.empty()) {
        id = NewId();
        // An id that cannot be stored still serves this run.
        if (!path.empty()) WriteId(path, id);
    }
    s.id = id;
    s.idPath = path;
    return id;
}

DeviceType SystemInfo::deviceType() {
    return Application::isMobilePlatform() ? DeviceType::Handheld : DeviceType::Desktop;
}

std::string SystemInfo::operatingSystem() {
    utsname u{};
    if (uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release + " (" + u.machine + ")";
}

int SystemInfo::systemMemorySize() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // Widened before multiplying, since long may have 32 bits: 4194304 pages of 4096 bytes give
    // 16384.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

int SystemInfo::processorCount() {
    unsigned n = std::thread::hardware_concurrency();
    return n ? static_cast<int>(n) : 1;
}

std::string SystemInfo::processorType() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) != 0) continue;
        auto colon = line.find(':');
        if (colon == std::string::npos) break;
        auto start = line.find_first_not_of(" \t", colon + 1);
        // An empty value moves on to the next "model name" line; if none has a value, the machine
        // type is returned.
        if (start != std::string::npos) return line.substr(start);
    }
    utsname u{};
    return uname(&u) == 0 ? u.machine : "unknown";
}

void SystemInfo::ResetForTests() { S() = State{}; }

}  // namespace Engine
