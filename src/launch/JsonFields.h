// Small typed readers over RapidJSON for the launch layer's JSON files. Each reader leaves the
// target alone when the key is absent and fails with a message naming the key when the value
// has the wrong type. Internal to the launch layer.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tovela::JsonFields {

// Parses a whole text (a leading byte-order mark is allowed); false with the reason, which
// names the line and column of the fault.
bool Parse(std::string_view text, rapidjson::Document& doc, std::string* error);

// "not JSON: <what> at line L, column C" for a document that failed to parse `text`. Lines and
// columns count from 1; a column counts characters (UTF-8 sequences), not bytes, so it matches
// what an editor shows.
std::string ParseErrorText(std::string_view text, const rapidjson::Document& doc);
// "line L, column C" of a byte offset into `text`.
std::string PositionOf(std::string_view text, size_t offset);

bool ReadString(const rapidjson::Value& obj, const char* key, std::string& out, std::string* error);
bool ReadBool(const rapidjson::Value& obj, const char* key, bool& out, std::string* error);
bool ReadInt32(const rapidjson::Value& obj, const char* key, int32_t& out, std::string* error);
bool ReadStringArray(const rapidjson::Value& obj, const char* key, std::vector<std::string>& out,
                     std::string* error);

}  // namespace Tovela::JsonFields
