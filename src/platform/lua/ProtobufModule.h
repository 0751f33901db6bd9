// The Lua module "pb": protocol-buffer messages as Lua tables, over libprotobuf's descriptor
// pool and dynamic messages, so the bytes are exactly those the protobuf library writes.
//
//   pb.load(descriptor_set_bytes)     -> true, or false and a message
//   pb.encode(type_name, table)       -> bytes (raises on values that do not fit the type)
//   pb.decode(type_name, bytes)       -> table, or nil and a message (never raises)
//   pb.enum(enum_type, name_or_number) -> the number for a name, the name for a number, or nil
//
// Type names may start with "." or not. Nested messages are tables, repeated fields arrays,
// maps tables; enums encode from a name or a number and decode to their name; 64-bit integers
// are Lua integers (unsigned values above 2^63 wrap to negative, bit for bit). Decoding gives
// every field without explicit presence (its default when absent), and the fields with presence
// (messages, proto2 optionals, oneof members) only when they were on the wire, so a decoded
// table encodes back to the same bytes. Maps are written in key order.
//
// Each Lua state has its own pool; descriptor sets may be loaded in any number of calls, a file
// after the files it imports. A file loaded before stays as it was first loaded.
#pragma once

struct lua_State;

namespace Engine {

class ProtobufModule {
public:
    static int Open(lua_State* L);
};

}  // namespace Engine
