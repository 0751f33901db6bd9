/*
 * Turns the JSON text of one push message into a PushMessage, or into a failure that names the
 * first thing found wrong with it. Size, syntax and outer shape are checked in that order before
 * any member is read. The members are then walked once, in the order they were sent, filling a
 * local message that is returned only when the walk ends and a "from" was seen, so a caller gets a
 * complete message or none.
 */
#include "platform/services/PushMessage.h"

#include <set>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

namespace Engine {

using Tovela::Result;

namespace {

// Words for the refusal texts: a "from" of 5 is answered with "must be a string, not a number".
const char* TypeName(const rapidjson::Value& v) {
    switch (v.GetType()) {
    case rapidjson::kNullType: return "null";
    case rapidjson::kFalseType:
    case rapidjson::kTrueType: return "a boolean";
    case rapidjson::kObjectType: return "an object";
    case rapidjson::kArrayType: return "an array";
    case rapidjson::kStringType: return "a string";
    case rapidjson::kNumberType: return "a number";
    }
    return "a value";
}

// Takes the length from RapidJSON instead of stopping at a NUL, which a JSON string may contain.
// The value must be a string.
std::string Str(const rapidjson::Value& v) { return std::string(v.GetString(), v.GetStringLength()); }

}  // namespace

Result<PushMessage> ParsePushMessage(std::string_view json) {
    using R = Result<PushMessage>;
    if (json.size() > kMaxPushMessageBytes)
        return R::Fail("the message is larger than " + std::to_string(kMaxPushMessageBytes) + " bytes");
    rapidjson::Document d;
    d.Parse(json.data(), json.size());
    if (d.HasParseError())
        return R::Fail(std::string("the message is not JSON: ") + rapidjson::GetParseError_En(d.GetParseError()) +
                       " (at byte " + std::to_string(d.GetErrorOffset()) + ")");
    if (!d.IsObject()) return R::Fail(std::string("the message must be a JSON object, not ") + TypeName(d));

    PushMessage m;
    bool hasFrom = false;
    // RapidJSON keeps repeated keys of an object, so repeats have to be caught here; otherwise the
    // last one would silently win.
    std::set<std::string> seen;
    for (auto& member : d.GetObject()) {
        std::string key = Str(member.name);
        const rapidjson::Value& v = member.value;
        if (!seen.insert(key).second) return R::Fail("\"" + key + "\" occurs twice");
        if (key == "from") {
            if (!v.IsString()) return R::Fail(std::string("\"from\" must be a string, not ") + TypeName(v));
            m.From = Str(v);
            // Records that the key was present, not what it holds: an empty "from" passes.
            hasFrom = true;
        } else if (key == "data") {
            if (!v.IsObject()) return R::Fail(std::string("\"data\" must be an object of strings, not ") + TypeName(v));
            std::set<std::string> dataKeys;
            for (auto& pair : v.GetObject()) {
                std::string name = Str(pair.name);
                if (!pair.value.IsString())
                    return R::Fail("\"data\" values must be strings; \"" + name + "\" is " + TypeName(pair.value));
                if (!dataKeys.insert(name).second) return R::Fail("\"data\" has \"" + name + "\" twice");
                m.Data.emplace_back(std::move(name), Str(pair.value));
            }
        } else if (key == "notification") {
            if (!v.IsString()) return R::Fail(std::string("\"notification\" must be a string, not ") + TypeName(v));
            m.Notification = Str(v);
        } else if (key == "message_id") {
            if (!v.IsString()) return R::Fail(std::string("\"message_id\" must be a string, not ") + TypeName(v));
            m.MessageId = Str(v);
        } else {
            return R::Fail("unknown key \"" + key + "\" (a message has \"from\", \"data\", \"notification\", \"message_id\")");
        }
    }
    if (!hasFrom) return R::Fail("the message has no \"from\"");
    return m;
}

}  // namespace Engine
