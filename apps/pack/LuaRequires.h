// Finds the calls `require("name")`, `require 'name'` and `require [[name]]` whose argument is
// one plain string literal, so the build can check them against the modules it packs. Comments
// and other strings are skipped as Lua's own lexer skips them; a call whose argument is built at
// run time (`require(prefix .. "x")`, `require(name)`) is not a literal and is left alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tovela::Pack {

struct LiteralRequire {
    int line = 0;      // 1-based line of the string literal
    std::string name;  // as written
};

std::vector<LiteralRequire> FindLiteralRequires(std::string_view code);

}  // namespace Tovela::Pack
