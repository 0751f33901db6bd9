/*
 * Checks that dotted versions are ordered by the value of each component and that malformed text
 * parses to no value.
 */
#include "launch/VersionNumber.h"

#include <gtest/gtest.h>

namespace Tovela {
namespace {

TEST(VersionNumber, ComparesComponentsAsNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"1.10.0", "1.2.0", 1},  // numbers, not text
        {"1.2", "1.2.0", -1},    // a missing component is below 0
        {"1.0.3", "1.0.3", 0},
        {"2.0", "1.9.9.9", 1},
        {"0.0.0.1", "0.0.0.0", 1},
    };
    for (const auto& c : cases) {
        auto a = VersionNumber::Parse(c.a);
        auto b = VersionNumber::Parse(c.b);
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        // Only the sign of Compare is fixed: (cmp > 0) - (cmp < 0) turns 7 into 1 and -3 into -1,
        // so a result of larger magnitude passes too.
        int cmp = a->Compare(*b);
        EXPECT_EQ((cmp > 0) - (cmp < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(VersionNumber, RefusesWhatIsNotTwoToFourNumbers) {
    for (const char* bad : {"", "1", "1.2.3.4.5", "1..2", "1.a", "-1.0", "1.0.", " 1.0", "99999999999.0"})
        EXPECT_FALSE(VersionNumber::Parse(bad)) << bad;
}

}  // namespace
}  // namespace Tovela
