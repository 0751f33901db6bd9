// Small typed readers over RapidJSON for the JSON files of the client and the content build
// (launch configuration, version list, shipped file list). Each reader answers the given
// fallback when the key is absent and fails with a message naming the key when the value has
// the wrong type.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/Result.h"

namespace Tovela::JsonFields {

// Parses a whole text (a leading byte-order mark is allowed); the failure names the line and
// column of the fault.
Result<rapidjson::Document> Parse(std::string_view text);

// "not JSON: <what> at line L, column C" for a document that failed to parse `text`. Lines and
// columns count from 1; a column counts characters (UTF-8 sequences), not bytes, so it matches
// what an editor shows.
std::string ParseErrorText(std::string_view text, const rapidjson::Document& doc);
// "line L, column C" of a byte offset into `text`.
std::string PositionOf(std::string_view text, size_t offset);

// A JSON null reads as an empty string (or list): nothing downstream tells the two apart.
Result<std::string> ReadString(const rapidjson::Value& obj, const char* key, std::string fallback = {});
Result<bool> ReadBool(const rapidjson::Value& obj, const char* key, bool fallback);
Result<int32_t> ReadInt32(const rapidjson::Value& obj, const char* key, int32_t fallback);
Result<std::vector<std::string>> ReadStringArray(const rapidjson::Value& obj, const char* key,
                                                 std::vector<std::string> fallback = {});

}  // namespace Tovela::JsonFields
