// Dotted numeric content versions ("1.0.3") compared component by component. Two to four
// components of non-negative decimal integers; a missing component counts as lower than 0, so
// 1.2 < 1.2.0. Comparing by text would put 1.10.0 below 1.2.0.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace Tovela {

class VersionNumber {
public:
    // None for anything that is not two to four dot-separated decimal components.
    static std::optional<VersionNumber> Parse(std::string_view text);

    // Negative, zero or positive like strcmp.
    int Compare(const VersionNumber& other) const;
    bool operator>(const VersionNumber& o) const { return Compare(o) > 0; }
    bool operator<(const VersionNumber& o) const { return Compare(o) < 0; }
    bool operator==(const VersionNumber& o) const { return Compare(o) == 0; }

private:
    std::array<long long, 4> parts_{-1, -1, -1, -1};
};

}  // namespace Tovela
