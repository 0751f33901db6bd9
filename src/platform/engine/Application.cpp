/*
 * Holds the app-wide settings in one static state, which starts with default paths under the
 * system's temporary directory. Quit and OpenURL only record what was asked, for other code to
 * read back. Changing the persistent path also closes PlayerPrefs, and ResetSettings rebuilds the
 * state while carrying over paths and platform.
 */
#include "platform/engine/Application.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/engine/PlayerPrefs.h"

namespace Engine {

namespace {
std::string DefaultRoot() {
    // The error_code overload reports failure without throwing; this runs during static
    // initialisation, where an escaping exception would end the program.
    std::error_code ec;
    auto tmp = std::filesystem::temp_directory_path(ec);
    return (ec ? std::filesystem::path("/tmp") : tmp).string() + "/tovela";
}
}  // namespace

// Runs at static initialisation, so static initialisers in other source files can't count on the
// paths being set yet.
Application::State Application::s = [] {
    State st;
    std::string root = DefaultRoot();
    st.persistentDataPath = root + "/persistent";
    st.streamingAssetsPath = root + "/package";
    st.dataPath = root + "/data";
    st.temporaryCachePath = root + "/cache";
    return st;
}();

const char* RuntimePlatformName(RuntimePlatform p) {
    switch (p) {
    case RuntimePlatform::OSXEditor: return "OSXEditor";
    case RuntimePlatform::OSXPlayer: return "OSXPlayer";
    case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
    case RuntimePlatform::WindowsEditor: return "WindowsEditor";
    case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
    case RuntimePlatform::LinuxEditor: return "LinuxEditor";
    case RuntimePlatform::WebGLPlayer: return "WebGLPlayer";
    }
    // Reached by a value outside the enum, such as one cast from an integer.
    return "Unknown";
}

bool ParseRuntimePlatform(const std::string& name, RuntimePlatform& out) {
    // Parsing searches this list only, so a platform added to the enum must be added here as well
    // as to the name switch.
    static const RuntimePlatform all[] = {RuntimePlatform::OSXEditor,    RuntimePlatform::OSXPlayer,
                                          RuntimePlatform::WindowsPlayer, RuntimePlatform::WindowsEditor,
                                          RuntimePlatform::IPhonePlayer, RuntimePlatform::Android,
                                          RuntimePlatform::LinuxPlayer,  RuntimePlatform::LinuxEditor,
                                          RuntimePlatform::WebGLPlayer};
    auto lower = [](std::string v) {
        // Taking unsigned char matters: tolower is undefined for negative char values, which
        // non-ASCII bytes can be.
        std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
        return v;
    };
    std::string wanted = lower(name);
    // Short names are mapped to the full lower-case name before the search: "iOS" becomes "ios",
    // then "iphoneplayer", and matches IPhonePlayer.
    if (wanted == "ios" || wanted == "iphone") wanted = "iphoneplayer";
    if (wanted == "webgl") wanted = "webglplayer";
    if (wanted == "linux") wanted = "linuxplayer";
    for (auto p : all)
        if (lower(RuntimePlatformName(p)) == wanted) {
            // Written only on a match, so a caller's preset value survives a failed parse.
            out = p;
            return true;
        }
    return false;
}

void Application::SetPersistentDataPath(const std::string& p) {
    // Setting the same path again leaves the open store alone.
    if (p == s.persistentDataPath) return;
    s.persistentDataPath = p;
    PlayerPrefs::Close();  // the store lives in the writable directory
}

void Application::Quit(int exitCode) {
    s.quitRequested = true;
    s.exitCode = exitCode;
}

void Application::OpenURL(const std::string& url) { s.lastOpenedURL = url; }

void Application::ResetSettings() {
    // Paths stay: tests and the player set them once and expect them to survive a Reset.
    State fresh;
    fresh.persistentDataPath = s.persistentDataPath;
    fresh.streamingAssetsPath = s.streamingAssetsPath;
    fresh.dataPath = s.dataPath;
    fresh.temporaryCachePath = s.temporaryCachePath;
    fresh.platform = s.platform;
    // Whatever was not copied above returns to its default, including version, identifier, frame
    // rate, the quit request and the last opened URL.
    s = fresh;
}

}  // namespace Engine
