// Paths, platform and app-wide settings. The player and tests set every value; nothing here
// reads the real device.
#pragma once

#include <string>

namespace Engine {

// The numbers are explicit and have gaps, so not every integer in the range names a platform.
enum class RuntimePlatform {
    OSXEditor = 0,
    OSXPlayer = 1,
    WindowsPlayer = 2,
    WindowsEditor = 7,
    IPhonePlayer = 8,
    Android = 11,
    LinuxPlayer = 13,
    LinuxEditor = 16,
    WebGLPlayer = 17,
};

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

// Returns a string literal, so the pointer stays valid for the whole run and must not be freed.
const char* RuntimePlatformName(RuntimePlatform p);
// Accepts the names above, case-insensitive ("android", "IPhonePlayer", "WebGLPlayer").
bool ParseRuntimePlatform(const std::string& name, RuntimePlatform& out);

// One static state serves the whole process, without locking; use from several threads needs
// ordering by the callers.
class Application {
public:
    // The writable data directory: the installed content root.
    static const std::string& persistentDataPath() { return s.persistentDataPath; }
    // Unlike the other path setters, this one also closes the PlayerPrefs store when the path
    // really changes.
    static void SetPersistentDataPath(const std::string& p);
    // The package data directory: read-only data shipped with the app.
    static const std::string& streamingAssetsPath() { return s.streamingAssetsPath; }
    // The string getters return references into the shared state, so a reference kept across a
    // setter call shows the new value; copy the string to keep the old one.
    static void SetStreamingAssetsPath(const std::string& p) { s.streamingAssetsPath = p; }
    // The application data folder.
    static const std::string& dataPath() { return s.dataPath; }
    static void SetDataPath(const std::string& p) { s.dataPath = p; }
    static const std::string& temporaryCachePath() { return s.temporaryCachePath; }
    static void SetTemporaryCachePath(const std::string& p) { s.temporaryCachePath = p; }

    static RuntimePlatform platform() { return s.platform; }
    static void SetPlatform(RuntimePlatform p) { s.platform = p; }
    // Follows the platform that was set, not the build: after SetPlatform(OSXEditor) this is true
    // on any machine.
    static bool isEditor() { return s.platform == RuntimePlatform::WindowsEditor || s.platform == RuntimePlatform::OSXEditor || s.platform == RuntimePlatform::LinuxEditor; }
    // WebGLPlayer counts as neither editor nor mobile.
    static bool isMobilePlatform() { return s.platform == RuntimePlatform::Android || s.platform == RuntimePlatform::IPhonePlayer; }

    static const std::string& version() { return s.version; }
    static void SetVersion(const std::string& v) { s.version = v; }
    static const std::string& identifier() { return s.identifier; }
    static void SetIdentifier(const std::string& v) { s.identifier = v; }
    // Empty until set.
    static const std::string& absoluteURL() { return s.absoluteURL; }
    static void SetAbsoluteURL(const std::string& v) { s.absoluteURL = v; }

    // -1 means the platform default.
    static int targetFrameRate() { return s.targetFrameRate; }
    // Stored as given, with no range check.
    static void SetTargetFrameRate(int fps) { s.targetFrameRate = fps; }
    static bool runInBackground() { return s.runInBackground; }
    static void SetRunInBackground(bool v) { s.runInBackground = v; }

    static NetworkReachability internetReachability() { return s.reachability; }
    static void SetInternetReachability(NetworkReachability r) { s.reachability = r; }

    // Asks the frame loop to stop after the current frame.
    static void Quit(int exitCode = 0);
    // Stays true until ResetSettings; there is no separate call to withdraw a quit.
    static bool isQuitRequested() { return s.quitRequested; }
    // Holds 0 until Quit is called; a later Quit replaces the code of an earlier one.
    static int exitCode() { return s.exitCode; }

    static void OpenURL(const std::string& url);
    static const std::string& lastOpenedURL() { return s.lastOpenedURL; }

    // Keeps the four paths and the platform, and returns everything else to the initial values in
    // State.
    static void ResetSettings();

private:
    // These initialisers double as the defaults that ResetSettings restores, so changing one
    // changes both start-up and reset.
    struct State {
        std::string persistentDataPath;
        std::string streamingAssetsPath;
        std::string dataPath;
        std::string temporaryCachePath;
        // Until SetPlatform is called the app counts as mobile.
        RuntimePlatform platform = RuntimePlatform::Android;
        std::string version = "1.0.0";
        std::string identifier = "com.tovela.client";
        std::string absoluteURL;
        int targetFrameRate = -1;
        bool runInBackground = false;
        // Starts as connected, so an offline state has to be set explicitly.
        NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
        bool quitRequested = false;
        int exitCode = 0;
        std::string lastOpenedURL;
    };
    // Defined in Application.cpp, where the paths get their defaults.
    static State s;
};

}  // namespace Engine
