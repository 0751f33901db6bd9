/*
 * Collects name and value pairs and turns them into a url-encoded request body, with `data`
 * running both halves of each pair through `Escape`.
 */
#include "platform/web/WebForm.h"

namespace Engine {

void WebForm::AddField(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
}

std::string WebForm::data() const {
    std::string out;
    for (const auto& [name, value] : fields_) {
        // Even a field with an empty name and value leaves "=" behind, so `out` is empty here only
        // for the first field.
        if (!out.empty()) out += '&';
        out += Escape(name);
        out += '=';
        out += Escape(value);
    }
    return out;
}

std::string WebForm::Escape(std::string_view text, std::string_view alsoPlain) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned bytes keep `c >> 4` within the 16 digits: 0xC3 gives 12 and 3, written "%C3".
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '*' || alsoPlain.find(static_cast<char>(c)) != std::string_view::npos;
        if (plain) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace Engine
