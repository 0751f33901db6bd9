// The script API: every type scripts can reach, registered once per process from the
// registration files of src/script/bindings (one per subsystem). The Lua host calls RegisterAll
// before it creates an environment; the reference generator reads the same registrations.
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
