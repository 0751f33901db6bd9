#include "launch/ChannelVersion.h"

#include "launch/JsonFields.h"

namespace Tovela {

bool ChannelVersion::ParseList(std::string_view text, std::vector<ChannelVersion>& out, std::string* error) {
    rapidjson::Document doc;
    if (!JsonFields::Parse(text, doc, error)) return false;
    if (!doc.IsArray()) {
        if (error) *error = "the version list is not a JSON array";
        return false;
    }
    std::vector<ChannelVersion> list;
    list.reserve(doc.Size());
    for (const auto& item : doc.GetArray()) {
        if (!item.IsObject()) {
            if (error) *error = "an entry of the version list is not an object";
            return false;
        }
        ChannelVersion entry;
        if (!JsonFields::ReadInt32(item, "channel", entry.channel, error) ||
            !JsonFields::ReadString(item, "version", entry.version, error))
            return false;
        list.push_back(std::move(entry));
    }
    out = std::move(list);
    return true;
}

}  // namespace Tovela
