// The screen as the player or a test sets it: size in pixels, safe area, orientation and its
// auto-rotation permissions, sleep time-out. Nothing is read from a real display.
//
// A simulated device (DeviceScreen) may listen to the orientation and its permissions: it turns
// the screen (size and safe area) as a phone would when the app asks for another orientation.
#pragma once

#include "platform/engine/Math.h"

namespace Engine {

enum class ScreenOrientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5 };

struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

struct ScreenState {
    int width = 1080;
    int height = 1920;
    Rect safeArea{0, 0, 1080, 1920};
    float dpi = 320;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    bool autoPortrait = true;
    bool autoPortraitUpsideDown = true;
    bool autoLandscapeLeft = true;
    bool autoLandscapeRight = true;
    int sleepTimeout = SleepTimeout::SystemSetting;
    bool fullScreen = true;
    void (*orientationListener)() = nullptr;
};

class Screen {
public:
    static int width() { return s.width; }
    static int height() { return s.height; }
    // Also moves the safe area to the whole screen.
    static void SetResolution(int w, int h);
    static Rect safeArea() { return s.safeArea; }
    static void SetSafeArea(Rect r) { s.safeArea = r; }
    static float dpi() { return s.dpi; }
    static void SetDpi(float d) { s.dpi = d; }

    static ScreenOrientation orientation() { return s.orientation; }
    static void SetOrientation(ScreenOrientation o) {
        s.orientation = o;
        Notify();
    }
    static bool autorotateToPortrait() { return s.autoPortrait; }
    static void SetAutorotateToPortrait(bool v) {
        s.autoPortrait = v;
        Notify();
    }
    static bool autorotateToPortraitUpsideDown() { return s.autoPortraitUpsideDown; }
    static void SetAutorotateToPortraitUpsideDown(bool v) {
        s.autoPortraitUpsideDown = v;
        Notify();
    }
    static bool autorotateToLandscapeLeft() { return s.autoLandscapeLeft; }
    static void SetAutorotateToLandscapeLeft(bool v) {
        s.autoLandscapeLeft = v;
        Notify();
    }
    static bool autorotateToLandscapeRight() { return s.autoLandscapeRight; }
    static void SetAutorotateToLandscapeRight(bool v) {
        s.autoLandscapeRight = v;
        Notify();
    }

    static int sleepTimeout() { return s.sleepTimeout; }
    static void SetSleepTimeout(int v) { s.sleepTimeout = v; }
    static bool fullScreen() { return s.fullScreen; }
    static void SetFullScreen(bool v) { s.fullScreen = v; }

    // Called after every change of the orientation or of an auto-rotation permission; null to
    // stop. ResetSettings drops it.
    static void SetOrientationListener(void (*listener)()) { s.orientationListener = listener; }
    static bool orientationListenerIs(void (*listener)()) { return s.orientationListener == listener; }

    static void ResetSettings() { s = ScreenState{}; }

private:
    static void Notify() {
        if (s.orientationListener) s.orientationListener();
    }

    static inline ScreenState s;
};

inline void Screen::SetResolution(int w, int h) {
    s.width = w;
    s.height = h;
    s.safeArea = Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
}

}  // namespace Engine
