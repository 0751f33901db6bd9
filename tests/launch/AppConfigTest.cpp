#include "launch/AppConfig.h"

#include <gtest/gtest.h>

#include "launch/ChannelVersion.h"
#include "launch/LaunchSettings.h"
#include "launch/PathAndName.h"

namespace Tovela {
namespace {

TEST(AppConfig, ReadsListedKeysAndKeepsDefaultsForAbsentOnes) {
    AppConfig c;
    std::string error;
    ASSERT_TRUE(AppConfig::FromJson("\xEF\xBB\xBF{\"channel\": 7, \"version\": \"1.0.3\", \"openLog\": true, "
                                    "\"Channel\": 9, \"unknown\": [1, {}], \"updateUrls\": [\"http://a\"]}",
                                    c, &error))
        << error;
    EXPECT_EQ(c.channel, 7);  // keys are case-sensitive: "Channel" is skipped
    EXPECT_EQ(c.version, "1.0.3");
    EXPECT_TRUE(c.openLog);
    EXPECT_EQ(c.gameParam, "");
    EXPECT_FALSE(c.isAdJustSandBox);
    EXPECT_EQ(c.updateUrls, std::vector<std::string>{"http://a"});

    AppConfig d;
    ASSERT_TRUE(AppConfig::FromJson("{}", d, &error));
    EXPECT_EQ(d.updateUrls, LaunchSettings::Get().defaultUpdateUrls);
}

TEST(AppConfig, BadTextLeavesTheRecordUntouched) {
    const char* bad[] = {"", "   ", "not json", "[1,2]", "{\"channel\": \"7\"}", "{\"channel\": 1.5}",
                         "{\"channel\": 4294967296}", "{\"openLog\": 1}", "{\"version\": 3}",
                         "{\"updateUrls\": \"http://a\"}", "{\"updateUrls\": [1]}", "{\"channel\": 1} trailing"};
    for (const char* text : bad) {
        AppConfig c;
        c.channel = 42;
        std::string error;
        EXPECT_FALSE(AppConfig::FromJson(text, c, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(c.channel, 42) << text;
    }
}

TEST(AppConfig, ListReadersRefuseWhatIsNotAListOfObjects) {
    std::vector<ChannelVersion> versions;
    std::vector<PathAndName> files;
    std::string error;
    ASSERT_TRUE(ChannelVersion::ParseList("[{\"channel\":1,\"version\":\"1.0.1\"},{\"version\":\"2.0\"}]", versions, &error));
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[1].channel, 0);
    ASSERT_TRUE(PathAndName::ParseList("[{\"path\":\"\",\"pathName\":\"config.bytes\"}]", files, &error));
    EXPECT_EQ(files[0].pathName, "config.bytes");

    for (const char* text : {"{}", "[1]", "[{\"channel\":\"1\"}]", "nope", "[[[[[[[[[[[[[[[[[[[[[[[[[["})
        EXPECT_FALSE(ChannelVersion::ParseList(text, versions, &error)) << text;
    for (const char* text : {"{}", "[\"a\"]", "[{\"pathName\":7}]", ""})
        EXPECT_FALSE(PathAndName::ParseList(text, files, &error)) << text;
    EXPECT_EQ(files.size(), 1u);
}

}  // namespace
}  // namespace Tovela
