/*
 * Reads the shipped file list into entries, keeping the array's order. An empty array is a valid,
 * empty list.
 */
#include "launch/PathAndName.h"

#include "util/JsonFields.h"

namespace Tovela {

Result<std::vector<PathAndName>> PathAndName::ParseList(std::string_view text) {
    TRY_ASSIGN(auto doc, JsonFields::Parse(text));
    if (!doc.IsArray()) return Failure{"the file list is not a JSON array"};
    std::vector<PathAndName> list;
    list.reserve(doc.Size());
    for (const auto& item : doc.GetArray()) {
        // One bad entry fails the whole list, so a caller does not get a partial list that looks
        // complete.
        if (!item.IsObject()) return Failure{"an entry of the file list is not an object"};
        PathAndName entry;
        TRY_ASSIGN(entry.path, JsonFields::ReadString(item, "path", entry.path));
        TRY_ASSIGN(entry.pathName, JsonFields::ReadString(item, "pathName", entry.pathName));
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace Tovela
