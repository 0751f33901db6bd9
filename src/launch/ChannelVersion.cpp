/*
 * Turns the version list text into records in array order and stops at the first entry that does
 * not read, so no partial list is returned.
 */
#include "launch/ChannelVersion.h"

#include "util/JsonFields.h"

namespace Tovela {

Result<std::vector<ChannelVersion>> ChannelVersion::ParseList(std::string_view text) {
    TRY_ASSIGN(auto doc, JsonFields::Parse(text));
    // An empty array passes and gives an empty list.
    if (!doc.IsArray()) return Failure{"the version list is not a JSON array"};
    std::vector<ChannelVersion> list;
    list.reserve(doc.Size());
    for (const auto& item : doc.GetArray()) {
        // `[5]` is an array but fails here, before any key is read.
        if (!item.IsObject()) return Failure{"an entry of the version list is not an object"};
        ChannelVersion entry;
        TRY_ASSIGN(entry.channel, JsonFields::ReadInt32(item, "channel", entry.channel));
        TRY_ASSIGN(entry.version, JsonFields::ReadString(item, "version", entry.version));
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace Tovela
