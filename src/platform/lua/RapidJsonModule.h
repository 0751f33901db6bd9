// The Lua module "rapidjson": JSON text straight into Lua tables and back, over RapidJSON's SAX
// reader and writer (no document tree in between).
//
//   rapidjson.encode(value [, {pretty = bool, sort_keys = bool, empty_table_as_array = bool}])
//   rapidjson.decode(text)          -> value, or nil and a message (never raises)
//   rapidjson.null                  -> JSON null (decoded nulls are this value, so arrays keep
//                                      their length)
//   rapidjson.object([t]) / rapidjson.array([t])  -> t marked to encode as that shape
//
// Integers stay integers both ways (a Lua float encodes with a fraction or exponent); strings
// are taken by length, NUL bytes included. A table is an array when its keys are exactly
// 1..n; an empty table is an object unless marked or `empty_table_as_array` is set. Decoded
// empty arrays and objects carry the mark, so they encode back to the same shape.
// Nesting deeper than 1000 levels is refused in both directions.
#pragma once

struct lua_State;

namespace Engine {

class RapidJsonModule {
public:
    static int Open(lua_State* L);
    static constexpr int kMaxDepth = 1000;
};

}  // namespace Engine
