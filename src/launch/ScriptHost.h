// What the launcher needs of the script host: start the content's main module at the end of
// the boot, and let everything of the scripts go on a content restart.
//
// The script host sits above the launch layer (its registrations bind the launch types for the
// scripts), so it registers itself here when the script API is set up. Without one the boot
// ends at the script start with an error line; the launch layer alone can still be tested.
#pragma once

namespace Tovela {

class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // Creates the script environment and runs the main module's start function with the update
    // mode (`UpdateManager.GameParam`). True when the start function returned; false when the
    // environment, the module or the start function failed.
    virtual bool StartGame() = 0;
    // Unloads the scripts' bundles and disposes of the environment.
    virtual void Reset() = 0;

    static ScriptHost* Current() { return current_; }
    static void Register(ScriptHost* host) { current_ = host; }

private:
    static inline ScriptHost* current_ = nullptr;
};

}  // namespace Tovela
