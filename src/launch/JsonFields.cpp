#include "launch/JsonFields.h"

#include <rapidjson/error/en.h>

namespace Tovela::JsonFields {

namespace {
bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}
const rapidjson::Value* Member(const rapidjson::Value& obj, const char* key) {
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}
}  // namespace

bool Parse(std::string_view text, rapidjson::Document& doc, std::string* error) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.substr(0, bom.size()) == bom) text.remove_prefix(bom.size());
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return Fail(error, "empty text");
    // Iterative: deep nesting cannot exhaust the stack. Not full precision: that number path of
    // RapidJSON 1.1 reads out of bounds on long runs of zeros, and nothing here needs it.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError()) {
        return Fail(error, std::string("not JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) +
                               " at offset " + std::to_string(doc.GetErrorOffset()));
    }
    return true;
}

bool ReadString(const rapidjson::Value& obj, const char* key, std::string& out, std::string* error) {
    const rapidjson::Value* v = Member(obj, key);
    if (!v) return true;
    if (v->IsNull()) {
        out.clear();
        return true;
    }
    if (!v->IsString()) return Fail(error, std::string("\"") + key + "\" is not a string");
    out.assign(v->GetString(), v->GetStringLength());
    return true;
}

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
