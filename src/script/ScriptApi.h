// The script API: every type scripts can reach, registered once per process from the
// registration files of src/script/bindings (one per subsystem). The reference generator reads
// the same registrations.
//
// It is also the one place where the component types that stored content names are made
// creatable by name: templates and scenes in bundles name their components by type, so every
// component type must be known before the first bundle is opened. A type registered for scripts
// with LuaClass<T> is registered with the engine's field registry as well; a component type
// without glue is added with `Engine::TypeRegistry::Register<T>()` in the registration function of
// its subsystem (Bindings::Register<Subsystem>), which is the only step a new subsystem takes.
// The app calls RegisterAll once at start; the Lua host calls it again (idempotent) before it
// creates an environment. It also makes the Lua host the launcher's script host and the
// resources manager's Lua bundle loader, the two places below the script layer that need it.
#pragma once

#include <string>

namespace Tovela {

class ScriptApi {
public:
    // Idempotent.
    static void RegisterAll();
    // The generated reference (Markdown) and LuaLS annotation file.
    static std::string ReferenceMarkdown();
    static std::string Annotations();
};

}  // namespace Tovela
