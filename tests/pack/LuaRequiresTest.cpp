// The build checks the modules scripts require by name, so the scanner must find exactly the
// calls Lua would make with a literal name: not those in comments or strings, not those whose
// name is computed.
#include <gtest/gtest.h>

#include "LuaRequires.h"

using Tovela::Pack::FindLiteralRequires;

namespace {

std::string Found(const std::string& code) {
    std::string out;
    for (const auto& r : FindLiteralRequires(code)) out += std::to_string(r.line) + ":" + r.name + " ";
    return out;
}

TEST(LuaRequires, FindsLiteralCallsAndOnlyThose) {
    struct Case {
        const char* code;
        const char* found;
    } cases[] = {
        {"local a = require('a.b')\nlocal b = require \"c\"\nrequire [[d]]", "1:a.b 2:c 3:d "},
        {"require ( 'spaced' )", "1:spaced "},
        {"-- require('in.comment')\n--[[ require('in.block')\n]] require('after')", "3:after "},
        {"--[==[ ]] require('still.comment') ]==]", ""},
        {"local s = \"require('in.string')\" .. [[require('in.long')]]", ""},
        {"require('a' .. suffix)\nrequire(name)\nrequire('x'):y()", "3:x "},
        {"obj.require('field')\nobj:require('method')\nmyrequire('other')", ""},
        {"local t = {\n\n  m = require('deep.line'),\n}", "3:deep.line "},
        {"#!/usr/bin/lua\nrequire('after.shebang')", "2:after.shebang "},
        {"require('unfinished", ""},
        {"x = 1..2 require('after.concat')", "1:after.concat "},
    };
    for (const auto& c : cases) EXPECT_EQ(Found(c.code), c.found) << c.code;
}

}  // namespace
