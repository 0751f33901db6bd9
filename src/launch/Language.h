// Language ids of the loading screen's string table (1-based, one column per language). The
// scripts store the player's choice under the preference key "languageid".
#pragma once

#include <cstdint>

namespace Tovela {

enum class Language : int32_t {
    English = 1,
    Portuguese = 2,
    Other = 3,
};

}  // namespace Tovela
