// What the app can learn about the machine it runs on: the device model and a stable id, the
// operating system, memory and processors. The model follows the simulated device when one is
// in use (DeviceScreen); the rest is read from the machine.
//
// The device id is made on the first run and stored in the writable data directory (the file
// ".deviceid"), so it stays the same across runs of one installation and changes when the
// installation is wiped, as an app-scoped id on a phone does. Without a writable directory it
// lasts for the process.
#pragma once

#include <string>

namespace Engine {

enum class DeviceType { Unknown = 0, Handheld = 1, Console = 2, Desktop = 3 };

class SystemInfo {
public:
    static std::string deviceModel();
    static void SetDeviceModel(const std::string& model);
    static std::string defaultDeviceModel() { return "Tovela Headless Player"; }
    // The machine's host name.
    static std::string deviceName();
    // 32 lower-case hexadecimal digits, stable per writable data directory.
    static std::string deviceUniqueIdentifier();
    // Handheld on the mobile platforms (Application::platform), else Desktop.
    static DeviceType deviceType();
    // "Linux 6.1.0-18-amd64 (x86_64)": kernel name, release and machine.
    static std::string operatingSystem();
    static std::string operatingSystemFamily() { return "Linux"; }
    // Physical memory in megabytes.
    static int systemMemorySize();
    static int processorCount();
    // The processor's model name, or the machine type when the system does not say.
    static std::string processorType();
    static std::string graphicsDeviceName() { return "Tovela software renderer"; }

    // Forgets the model set and the id read, for tests.
    static void ResetForTests();
};

}  // namespace Engine
