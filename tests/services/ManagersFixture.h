// The service managers on a clean engine: the services' fixture, the log switch on (no update
// manager), and helpers to write the package's event map.
#pragma once

#include <filesystem>
#include <fstream>

#include "platform/engine/PlayerPrefs.h"
#include "platform/services/ServicesFixture.h"
#include "services/ServiceLog.h"

namespace Tovela::Test {

class ManagersTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        ServiceLog::reader = nullptr;
    }
    void TearDown() override {
        ServiceLog::reader = nullptr;
        ServicesTest::TearDown();
    }
    static void LogSwitchOff() {
        ServiceLog::reader = [] { return false; };
    }
    void WritePackageFile(const std::string& relative, const std::string& bytes) {
        auto path = root_ / "package" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::vector<Engine::JournalEvent> Tracked() {
        std::vector<Engine::JournalEvent> events;
        for (auto& e : JournalEvents())
            if (e.kind == "event") events.push_back(e);
        return events;
    }
};

}  // namespace Tovela::Test
