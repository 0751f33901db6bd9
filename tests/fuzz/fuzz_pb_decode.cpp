// pb.decode on any bytes against a schema with every kind of field: it must return a table or
// nil and a message, never raise or crash; a decoded table must encode again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <google/protobuf/descriptor.pb.h>
#include <lua.hpp>

#include "platform/lua/ProtobufModule.h"

namespace {

// The schema is built here so that the target needs no files.
std::string Schema() {
    using namespace google::protobuf;
    FileDescriptorSet set;
    FileDescriptorProto* f = set.add_file();
    f->set_name("fuzz.proto");
    f->set_package("fuzz");
    f->set_syntax("proto3");
    EnumDescriptorProto* e = f->add_enum_type();
    e->set_name("Kind");
    // Yields K0 = 0, K1 = 1 and K2 = 2; proto3 requires the first enum value to be zero.
    for (int i = 0; i < 3; ++i) {
        EnumValueDescriptorProto* v = e->add_value();
        v->set_name("K" + std::to_string(i));
        v->set_number(i);
    }
    DescriptorProto* m = f->add_message_type();
    m->set_name("Node");
    struct F {
        const char* name;
        FieldDescriptorProto::Type type;
        FieldDescriptorProto::Label label;
        const char* typeName;
    } fields[] = {
        {"i32", FieldDescriptorProto::TYPE_INT32, FieldDescriptorProto::LABEL_OPTIONAL, nullptr},
        {"u64", FieldDescriptorProto::TYPE_UINT64, FieldDescriptorProto::LABEL_OPTIONAL, nullptr},
        {"s64", FieldDescriptorProto::TYPE_SINT64, FieldDescriptorProto::LABEL_OPTIONAL, nullptr},
        {"f", FieldDescriptorProto::TYPE_FLOAT, FieldDescriptorProto::LABEL_OPTIONAL, nullptr},
        {"d", FieldDescriptorProto::TYPE_DOUBLE, FieldDescriptorProto::LABEL_OPTIONAL, nullptr},
        {"b", FieldDescriptorProto::TYPE_BOOL, FieldDescriptorProto::LABEL_OPTIONAL, nullptr},
        {"s", FieldDescriptorProto::TYPE_STRING, FieldDescriptorProto::LABEL_OPTIONAL, nullptr},
        {"raw", FieldDescriptorProto::TYPE_BYTES, FieldDescriptorProto::LABEL_OPTIONAL, nullptr},
        {"kind", FieldDescriptorProto::TYPE_ENUM, FieldDescriptorProto::LABEL_OPTIONAL, ".fuzz.Kind"},
        {"child", FieldDescriptorProto::TYPE_MESSAGE, FieldDescriptorProto::LABEL_OPTIONAL, ".fuzz.Node"},
        {"kids", FieldDescriptorProto::TYPE_MESSAGE, FieldDescriptorProto::LABEL_REPEATED, ".fuzz.Node"},
        {"nums", FieldDescriptorProto::TYPE_INT32, FieldDescriptorProto::LABEL_REPEATED, nullptr},
        {"fx", FieldDescriptorProto::TYPE_FIXED32, FieldDescriptorProto::LABEL_OPTIONAL, nullptr},
    };
    // Numbers follow the row order, so the thirteen rows take 1 to 13 and tags below takes 14.
    // Adding a row would collide with tags unless its number moves too.
    int number = 1;
    for (auto& field : fields) {
        FieldDescriptorProto* fd = m->add_field();
        fd->set_name(field.name);
        fd->set_number(number++);
        fd->set_type(field.type);
        fd->set_label(field.label);
        // Only enum and message rows name a type; the leading dot makes the name fully qualified.
        if (field.typeName) fd->set_type_name(field.typeName);
    }
    // map<string, Node> tags = 14;
    DescriptorProto* entry = m->add_nested_type();
    // On the wire a map is a repeated message with key = 1 and value = 2. The descriptor spells
    // that out: the nested type is named after the field, tags giving TagsEntry, and is flagged as
    // a map entry.
    entry->set_name("TagsEntry");
    entry->mutable_options()->set_map_entry(true);
    FieldDescriptorProto* k = entry->add_field();
    k->set_name("key");
    k->set_number(1);
    k->set_type(FieldDescriptorProto::TYPE_STRING);
    k->set_label(FieldDescriptorProto::LABEL_OPTIONAL);
    FieldDescriptorProto* v = entry->add_field();
    v->set_name("value");
    v->set_number(2);
    v->set_type(FieldDescriptorProto::TYPE_MESSAGE);
    v->set_type_name(".fuzz.Node");
    v->set_label(FieldDescriptorProto::LABEL_OPTIONAL);
    FieldDescriptorProto* tags = m->add_field();
    tags->set_name("tags");
    tags->set_number(14);
    tags->set_type(FieldDescriptorProto::TYPE_MESSAGE);
    tags->set_label(FieldDescriptorProto::LABEL_REPEATED);
    tags->set_type_name(".fuzz.Node.TagsEntry");
    return set.SerializeAsString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and shared by all later ones, so each run has to leave the stack as
    // it found it.
    static lua_State* L = [] {
        lua_State* s = luaL_newstate();
        luaL_openlibs(s);
        // The final 1 also stores the module as the global pb, which each run looks up; the copy
        // left on the stack serves the load call below.
        luaL_requiref(s, "pb", Engine::ProtobufModule::Open, 1);
        std::string schema = Schema();
        lua_getfield(s, -1, "load");
        lua_pushlstring(s, schema.data(), schema.size());
        // Stops at once if the schema is refused, since decoding would otherwise run without
        // fuzz.Node.
        if (lua_pcall(s, 1, 1, 0) != LUA_OK || !lua_toboolean(s, -1)) abort();
        lua_settop(s, 0);
        return s;
    }();
    int top = lua_gettop(L);
    lua_getglobal(L, "pb");
    lua_getfield(L, -1, "decode");
    lua_pushstring(L, "fuzz.Node");
    // The explicit length keeps zero bytes inside the input.
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    // Exactly two results are left, padded with nil if fewer are returned: the table or nil at -2,
    // the message at -1.
    if (lua_pcall(L, 2, 2, 0) != LUA_OK) abort();  // decode never raises
    if (lua_isnil(L, -2)) {
        if (!lua_isstring(L, -1)) abort();
    } else {
        // The module still lies at top + 1, beneath the two results.
        lua_getfield(L, top + 1, "encode");
        lua_pushstring(L, "fuzz.Node");
        // Above the module lie the table, the second result, encode and the type name, so -4 is
        // the decoded table.
        lua_pushvalue(L, -4);
        if (lua_pcall(L, 2, 1, 0) != LUA_OK) abort();
    }
    // Drops the module and the results on both paths, or the shared stack would grow with each
    // input.
    lua_settop(L, top);
    // One collector step per input lets the garbage of earlier decodes be reclaimed as the run
    // goes on.
    lua_gc(L, LUA_GCSTEP, 0);
    return 0;
}
