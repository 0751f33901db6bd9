#include "launch/PathAndName.h"

#include "launch/JsonFields.h"

namespace Tovela {

bool PathAndName::ParseList(std::string_view text, std::vector<PathAndName>& out, std::string* error) {
    rapidjson::Document doc;
    if (!JsonFields::Parse(text, doc, error)) return false;
    if (!doc.IsArray()) {
        if (error) *error = "the file list is not a JSON array";
        return false;
    }
    std::vector<PathAndName> list;
    list.reserve(doc.Size());
    for (const auto& item : doc.GetArray()) {
        if (!item.IsObject()) {
            if (error) *error = "an entry of the file list is not an object";
            return false;
        }
        PathAndName entry;
        if (!JsonFields::ReadString(item, "path", entry.path, error) ||
            !JsonFields::ReadString(item, "pathName", entry.pathName, error))
            return false;
        list.push_back(std::move(entry));
    }
    out = std::move(list);
    return true;
}

}  // namespace Tovela
