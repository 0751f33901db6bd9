// The platforms content is built and served for, named by their folder under the update
// server's "/version/". This one list serves the client (which folder it asks for), the player
// (what --platform accepts) and the content build (what `publish --platform` accepts), so the
// three cannot drift apart.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Application.h"

namespace Tovela::ContentPlatform {

// The folder a platform's content is served from: "Android", "iOS", "OSX",
// "StandaloneWindows64", "WebGL"; none for a platform no content is built for (Linux).
std::optional<std::string> FolderOf(Engine::RuntimePlatform platform);
// The platform a folder name stands for (matched without regard to case), the player build of
// it where there are several (OSX: OSXPlayer).
std::optional<Engine::RuntimePlatform> PlatformOf(std::string_view folder);
// The exact folder name for a name given in any case ("android" → "Android").
std::optional<std::string> CanonicalFolder(std::string_view folder);
// "Android, iOS, OSX, StandaloneWindows64, WebGL", for messages and help texts.
std::string FolderList();

}  // namespace Tovela::ContentPlatform
