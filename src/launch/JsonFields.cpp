/*
 * Turns JSON text into a RapidJSON document and copies single members into C++ variables. Parse
 * comes first; the readers then work on an object of its document. Failure travels as a false
 * return plus an optional message, so a caller can stop at the first bad key.
 */
#include "launch/JsonFields.h"

#include <rapidjson/error/en.h>

#include <algorithm>

namespace Tovela::JsonFields {

namespace {
// Returns false in every case, so a caller can set the message and leave in one statement. A null
// `error` drops the message.
bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}
// `obj` must be a JSON object, as FindMember requires. The returned pointer refers into the
// document and must not outlive it.
const rapidjson::Value* Member(const rapidjson::Value& obj, const char* key) {
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}
}  // namespace

bool Parse(std::string_view text, rapidjson::Document& doc, std::string* error) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    // `text` itself is shortened, so the parser's error offset and the view passed to
    // ParseErrorText start at the same byte.
    if (text.substr(0, bom.size()) == bom) text.remove_prefix(bom.size());
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return Fail(error, "empty text");
    // Iterative: deep nesting cannot exhaust the stack. Not full precision: that number path of
    // RapidJSON 1.1 reads out of bounds on long runs of zeros, and nothing here needs it.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError()) return Fail(error, ParseErrorText(text, doc));
    return true;
}

std::string PositionOf(std::string_view text, size_t offset) {
    // An offset past the end is treated as the end of the text, which keeps the loop within the
    // view.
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

// Null counts as a value here and empties `out`, while an absent key keeps the caller's default.
bool ReadString(const rapidjson::Value& obj, const char* key, std::string& out, std::string* error) {
    const rapidjson::Value* v = Member(obj, key);
    if (!v) return true;
    if (v->IsNull()) {
        out.clear();
        return true;
    }
    if (!v->IsString()) return Fail(error, std::string("\"") + key + "\" is not a string");
    // Copied by length, so a string with an embedded zero character arrives whole.
    out.assign(v->GetString(), v->GetStringLength());
    return true;
}

// Null is a wrong type here, unlike in ReadString, and fails.
bool ReadBool(const rapidjson::Value& obj, const char* key, bool& out, std::string* error) {
    const rapidjson::Value* v = Member(obj, key);
    if (!v) return true;
    if (!v->IsBool()) return Fail(error, std::string("\"") + key + "\" is not a boolean");
    out = v->GetBool();
    return true;
}

bool ReadInt32(const rapidjson::Value& obj, const char* key, int32_t& out, std::string* error) {
    const rapidjson::Value* v = Member(obj, key);
    if (!v) return true;
    // A number outside the 32-bit range, such as 2147483648, or one written with a fraction, such
    // as 1.0, is refused rather than converted.
    if (!v->IsInt()) return Fail(error, std::string("\"") + key + "\" is not a 32-bit integer");
    out = v->GetInt();
    return true;
}

bool ReadStringArray(const rapidjson::Value& obj, const char* key, std::vector<std::string>& out,
                     std::string* error) {
    const rapidjson::Value* v = Member(obj, key);
    if (!v) return true;
    if (v->IsNull()) {
        out.clear();
        return true;
    }
    if (!v->IsArray()) return Fail(error, std::string("\"") + key + "\" is not an array");
    // Collected apart from `out`, so a wrong item halfway through leaves the caller's list as it
    // was.
    std::vector<std::string> items;
    items.reserve(v->Size());
    for (const auto& item : v->GetArray()) {
        if (!item.IsString()) return Fail(error, std::string("\"") + key + "\" holds a value that is not a string");
        items.emplace_back(item.GetString(), item.GetStringLength());
    }
    out = std::move(items);
    return true;
}

}  // namespace Tovela::JsonFields
