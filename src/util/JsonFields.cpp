/*
 * Turns JSON text into a RapidJSON document and reads typed members from its objects, with faults
 * returned as Failure text. Parse comes first; the readers then look a key up through Member,
 * answer the fallback when it is absent, and name the key when its type is wrong. A null is read
 * as empty by the string and array readers but is a wrong type for the boolean and integer ones.
 * Strings are copied out, so results outlive the document.
 */
#include "util/JsonFields.h"

#include <rapidjson/error/en.h>

#include <algorithm>

namespace Tovela::JsonFields {

namespace {
Failure WrongType(const char* key, const char* what) { return Failure{std::string("\"") + key + "\" " + what}; }
// `obj` must be a JSON object, as FindMember requires. The pointer leads into `obj` and is valid
// only as long as that value is unchanged.
const rapidjson::Value* Member(const rapidjson::Value& obj, const char* key) {
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}
}  // namespace

Result<rapidjson::Document> Parse(std::string_view text) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.substr(0, bom.size()) == bom) text.remove_prefix(bom.size());
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return Failure{"empty text"};
    rapidjson::Document doc;
    // Iterative: deep nesting cannot exhaust the stack. Not full precision: that number path of
    // RapidJSON 1.1 reads out of bounds on long runs of zeros, and nothing here needs it.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    // `text` has lost its byte-order mark by now, as had the parser's input, so the error offset
    // fits it.
    if (doc.HasParseError()) return Failure{ParseErrorText(text, doc)};
    return doc;
}

std::string PositionOf(std::string_view text, size_t offset) {
    // An offset past the end is taken as the end, which keeps the loop inside the text.
    offset = std::min(offset, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {  // continuation bytes belong to the character before
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::string ParseErrorText(std::string_view text, const rapidjson::Document& doc) {
    return std::string("not JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) + " at " +
           PositionOf(text, doc.GetErrorOffset());
}

Result<std::string> ReadString(const rapidjson::Value& obj, const char* key, std::string fallback) {
    const rapidjson::Value* v = Member(obj, key);
    if (!v) return fallback;
    // An explicit null overrides the fallback with an empty string.
    if (v->IsNull()) return std::string();
    if (!v->IsString()) return WrongType(key, "is not a string");
    // Passing the length keeps zero characters inside the string.
    return std::string(v->GetString(), v->GetStringLength());
}

Result<bool> ReadBool(const rapidjson::Value& obj, const char* key, bool fallback) {
    const rapidjson::Value* v = Member(obj, key);
    if (!v) return fallback;
    if (!v->IsBool()) return WrongType(key, "is not a boolean");
    return v->GetBool();
}

Result<int32_t> ReadInt32(const rapidjson::Value& obj, const char* key, int32_t fallback) {
    const rapidjson::Value* v = Member(obj, key);
    if (!v) return fallback;
    // 2147483648 fails for its range, and 3.0 fails because RapidJSON stores it as a double.
    if (!v->IsInt()) return WrongType(key, "is not a 32-bit integer");
    return static_cast<int32_t>(v->GetInt());
}

Result<std::vector<std::string>> ReadStringArray(const rapidjson::Value& obj, const char* key,
                                                 std::vector<std::string> fallback) {
    const rapidjson::Value* v = Member(obj, key);
    if (!v) return fallback;
    if (v->IsNull()) return std::vector<std::string>();
    if (!v->IsArray()) return WrongType(key, "is not an array");
    std::vector<std::string> items;
    items.reserve(v->Size());
    for (const auto& item : v->GetArray()) {
        // One wrong item fails the whole array; no partial list is returned.
        if (!item.IsString()) return WrongType(key, "holds a value that is not a string");
        items.emplace_back(item.GetString(), item.GetStringLength());
    }
    return items;
}

}  // namespace Tovela::JsonFields
