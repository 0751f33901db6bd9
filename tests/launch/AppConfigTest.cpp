/*
 * Feeds JSON text to the parsers of the launch configuration, the channel version list and the
 * path list, and pins what they accept, which defaults fill absent keys and that a refusal carries
 * a message. A parse result converts to bool, gives its value through * or -> and its reason
 * through error(), so success is asserted before the value is read.
 */
#include "launch/AppConfig.h"

#include <gtest/gtest.h>

#include "launch/ChannelVersion.h"
#include "launch/LaunchSettings.h"
#include "launch/PathAndName.h"

namespace Tovela {
namespace {

TEST(AppConfig, ReadsListedKeysAndKeepsDefaultsForAbsentOnes) {
    // The three bytes before the brace are a UTF-8 byte order mark, which the parser has to skip.
    auto read = AppConfig::FromJson("\xEF\xBB\xBF{\"channel\": 7, \"version\": \"1.0.3\", \"openLog\": true, "
                                    "\"Channel\": 9, \"unknown\": [1, {}], \"updateUrls\": [\"http://a\"]}");
    ASSERT_TRUE(read) << read.error();
    const AppConfig& c = *read;
    EXPECT_EQ(c.channel, 7);  // keys are case-sensitive: "Channel" is skipped
    EXPECT_EQ(c.version, "1.0.3");
    EXPECT_TRUE(c.openLog);
    EXPECT_EQ(c.gameParam, "");
    EXPECT_FALSE(c.isAdJustSandBox);
    EXPECT_EQ(c.updateUrls, std::vector<std::string>{"http://a"});

    auto d = AppConfig::FromJson("{}");
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(d->updateUrls, LaunchSettings::Get().defaultUpdateUrls);
}

TEST(AppConfig, BadTextIsAFailureThatSaysWhy) {
    // 4294967296 is 2^32, which would wrap to 0 if cut to 32 bits, so it must be refused instead.
    // The last text is a valid object followed by more text.
    const char* bad[] = {"", "   ", "not json", "[1,2]", "{\"channel\": \"7\"}", "{\"channel\": 1.5}",
                         "{\"channel\": 4294967296}", "{\"openLog\": 1}", "{\"version\": 3}",
                         "{\"updateUrls\": \"http://a\"}", "{\"updateUrls\": [1]}", "{\"channel\": 1} trailing"};
    for (const char* text : bad) {
        auto c = AppConfig::FromJson(text);
        EXPECT_FALSE(c) << text;
        EXPECT_FALSE(c.error().empty()) << text;
    }
}

TEST(AppConfig, ListReadersRefuseWhatIsNotAListOfObjects) {
    auto versions = ChannelVersion::ParseList("[{\"channel\":1,\"version\":\"1.0.1\"},{\"version\":\"2.0\"}]");
    ASSERT_TRUE(versions) << versions.error();
    ASSERT_EQ(versions->size(), 2u);
    // The second object has no channel key, so the field keeps its default of 0.
    EXPECT_EQ((*versions)[1].channel, 0);
    auto files = PathAndName::ParseList("[{\"path\":\"\",\"pathName\":\"config.bytes\"}]");
    ASSERT_TRUE(files) << files.error();
    EXPECT_EQ((*files)[0].pathName, "config.bytes");

    for (const char* text : {"{}", "[1]", "[{\"channel\":\"1\"}]", "nope", "[[[[[[[[[[[[[[[[[[[[[[[[[["}) {
        auto bad = ChannelVersion::ParseList(text);
        EXPECT_FALSE(bad) << text;
        EXPECT_FALSE(bad.error().empty()) << text;
    }
    for (const char* text : {"{}", "[\"a\"]", "[{\"pathName\":7}]", ""}) {
        auto bad = PathAndName::ParseList(text);
        EXPECT_FALSE(bad) << text;
        EXPECT_FALSE(bad.error().empty()) << text;
    }
}

}  // namespace
}  // namespace Tovela
