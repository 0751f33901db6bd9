/*
 * Turns dotted text into up to four numbers and orders two such results from the leftmost number
 * on; components the text lacks keep their initial -1.
 */
#include "launch/VersionNumber.h"

#include <charconv>
#include <cstdint>

namespace Tovela {

std::optional<VersionNumber> VersionNumber::Parse(std::string_view text) {
    VersionNumber v;
    size_t count = 0;
    size_t start = 0;
    while (true) {
        size_t dot = text.find('.', start);
        std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Catches an empty text, a leading, trailing or doubled dot, and a fifth component before
        // it is stored past the array.
        if (part.empty() || count == 4) return std::nullopt;
        // from_chars would accept a minus sign, and "-1" would then equal a missing component.
        for (char c : part)
            if (c < '0' || c > '9') return std::nullopt;
        int32_t value = 0;
        auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (ec != std::errc() || ptr != part.data() + part.size()) return std::nullopt;
        v.parts_[count++] = value;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (count < 2) return std::nullopt;
    return v;
}

int VersionNumber::Compare(const VersionNumber& other) const {
    for (size_t i = 0; i < parts_.size(); ++i) {
        if (parts_[i] != other.parts_[i]) return parts_[i] < other.parts_[i] ? -1 : 1;
    }
    return 0;
}

}  // namespace Tovela
