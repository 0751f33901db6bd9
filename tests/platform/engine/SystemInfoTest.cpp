/*
 * Checks that the device id is generated once, kept in a file under the persistent data path and
 * replaced when that file is damaged, and that the machine queries give plausible answers.
 * SystemInfo keeps state between calls, so the fixture resets it on both sides of each test.
 */
#include "platform/engine/SystemInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/EngineTestFixture.h"

using namespace Engine;

namespace {

class SystemInfoTest : public Tovela::Test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SystemInfo::ResetForTests();
    }
    void TearDown() override {
        SystemInfo::ResetForTests();
        EngineTest::TearDown();
    }
};

}  // namespace

TEST_F(SystemInfoTest, TheDeviceIdIsMadeOnceAndStoredWithTheInstallation) {
    const std::string first = SystemInfo::deviceUniqueIdentifier();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    const auto file = root_ / "persistent" / ".deviceid";
    ASSERT_TRUE(std::filesystem::exists(file));

    // A later run of the same installation reads it back.
    SystemInfo::ResetForTests();
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), first);

    // Another installation gets its own; a damaged file is replaced.
    std::filesystem::create_directories(root_ / "other");
    std::ofstream(root_ / "other" / ".deviceid") << "not an id";
    // There is no reset here: the new path alone has to make SystemInfo give up the id it returned
    // before and look in the other folder.
    Application::SetPersistentDataPath((root_ / "other").string());
    const std::string second = SystemInfo::deviceUniqueIdentifier();
    EXPECT_NE(second, first);
    std::ifstream in(root_ / "other" / ".deviceid");
    std::string stored;
    std::getline(in, stored);
    EXPECT_EQ(stored, second);
}

TEST_F(SystemInfoTest, TheMachineAnswersForItself) {
    EXPECT_GT(SystemInfo::processorCount(), 0);
    EXPECT_GT(SystemInfo::systemMemorySize(), 0);
    // rfind with position 0 can match only at the start, so this asks whether the name begins with
    // Linux.
    EXPECT_EQ(SystemInfo::operatingSystem().rfind("Linux", 0), 0u);
    EXPECT_FALSE(SystemInfo::processorType().empty());
    EXPECT_EQ(SystemInfo::deviceModel(), SystemInfo::defaultDeviceModel());
    // The device type follows the platform that is set, not the machine the test runs on.
    Application::SetPlatform(RuntimePlatform::Android);
    EXPECT_EQ(SystemInfo::deviceType(), DeviceType::Handheld);
    Application::SetPlatform(RuntimePlatform::LinuxPlayer);
    EXPECT_EQ(SystemInfo::deviceType(), DeviceType::Desktop);
}
