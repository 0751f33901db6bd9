/*
 * Keeps one simulated device for the whole process and pushes its size and safe area into Screen
 * when the way it is held changes. Use stores the profile and registers a listener with Screen;
 * from then on a change of orientation rules arrives through OnOrientationRules and a turn by hand
 * through Turn. Both end in Face, which computes the screen with ScreenFor and records the new
 * facing. Profile and facing outlive Release, so inUse tells whether they still apply.
 */
#include "platform/engine/DeviceScreen.h"

#include "platform/engine/SystemInfo.h"

namespace Engine {

namespace {

struct State {
    DeviceProfile device;
    ScreenOrientation facing = ScreenOrientation::Portrait;
    bool active = false;
};

State& S() {
    static State s;
    return s;
}

// True for the four concrete ways of holding a device. AutoRotation is a rule and not a position,
// so it fails here and is kept out of State::facing.
bool IsFacing(ScreenOrientation o) {
    return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown ||
           o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}

}  // namespace

const std::vector<DeviceProfile>& DeviceScreen::BuiltIn() {
    static const std::vector<DeviceProfile> profiles = {
        {"phone-20x9-notch", "Tovela Phone 20:9", 1080, 2400, 0, 96, 0, 48, 400,
         "a 20:9 phone, 1080 x 2400, with a 96-pixel notch on its top edge and a 48-pixel home indicator"},
        {"tablet-4x3", "Tovela Tablet 4:3", 1536, 2048, 0, 0, 0, 0, 264, "a 4:3 tablet, 1536 x 2048, no unsafe margins"},
        {"phone-16x9", "Tovela Phone 16:9", 1080, 1920, 0, 0, 0, 0, 440, "a 16:9 phone, 1080 x 1920, no unsafe margins"},
    };
    return profiles;
}

const DeviceProfile* DeviceScreen::Find(std::string_view name) {
    for (const auto& p : BuiltIn())
        if (p.name == name) return &p;
    return nullptr;
}

DeviceProfile DeviceScreen::FromScreen(int width, int height, int left, int top, int right, int bottom) {
    DeviceProfile p;
    p.name = "custom";
    p.model = SystemInfo::defaultDeviceModel();
    // The exact inverse of the LandscapeLeft case in ScreenFor, so a device built here and held
    // that way gives back the margins passed in. A square screen takes the portrait branch, as in
    // NaturalFacing.
    if (width > height) {
        // Held landscape left: the device's top edge is on the left, its right edge on top.
        p.width = height;
        p.height = width;
        p.insetTop = left;
        p.insetRight = top;
        p.insetBottom = right;
        p.insetLeft = bottom;
    } else {
        p.width = width;
        p.height = height;
        p.insetLeft = left;
        p.insetTop = top;
        p.insetRight = right;
        p.insetBottom = bottom;
    }
    p.dpi = Screen::dpi();
    p.description = "a device shaped like the screen given";
    return p;
}

void DeviceScreen::ScreenFor(const DeviceProfile& d, ScreenOrientation facing, int& width, int& height, Rect& safe) {
    // Margins of the screen as seen, from the device's portrait margins.
    int l = d.insetLeft, t = d.insetTop, r = d.insetRight, b = d.insetBottom;
    bool landscape = false;
    switch (facing) {
        case ScreenOrientation::PortraitUpsideDown: l = d.insetRight; t = d.insetBottom; r = d.insetLeft; b = d.insetTop; break;
        // For the built-in notch phone (1080 x 2400, top 96, bottom 48) the notch comes to the
        // left: width 2400, height 1080, l = 96, r = 48, and a safe area at x 96, y 0 of 2256 x
        // 1080.
        case ScreenOrientation::LandscapeLeft:
            landscape = true;
            l = d.insetTop; t = d.insetRight; r = d.insetBottom; b = d.insetLeft;
            break;
        case ScreenOrientation::LandscapeRight:
            landscape = true;
            l = d.insetBottom; t = d.insetLeft; r = d.insetTop; b = d.insetRight;
            break;
        default: break;
    }
    width = landscape ? d.height : d.width;
    height = landscape ? d.width : d.height;
    // The rectangle's y is the bottom margin, not the top one, because it is measured upwards from
    // the bottom edge.
    safe = Rect(static_cast<float>(l), static_cast<float>(b), static_cast<float>(width - l - r),
                static_cast<float>(height - t - b));
}

void DeviceScreen::Use(const DeviceProfile& device, ScreenOrientation facing) {
    State& s = S();
    s.device = device;
    s.active = true;
    Screen::SetDpi(device.dpi);
    SystemInfo::SetDeviceModel(device.model);
    // AutoRotation gives no position to start from, so it falls back to portrait.
    Face(IsFacing(facing) ? facing : ScreenOrientation::Portrait);
    Screen::SetOrientationListener(&DeviceScreen::OnOrientationRules);
}

void DeviceScreen::Release() {
    S().active = false;
    Screen::SetOrientationListener(nullptr);
}

// Screen::ResetSettings drops the listener: the device is gone with it.
bool DeviceScreen::inUse() { return S().active && Screen::orientationListenerIs(&DeviceScreen::OnOrientationRules); }

const DeviceProfile& DeviceScreen::device() { return S().device; }

ScreenOrientation DeviceScreen::facing() { return S().facing; }

bool DeviceScreen::Allowed(ScreenOrientation o) {
    switch (o) {
        case ScreenOrientation::Portrait: return Screen::autorotateToPortrait();
        case ScreenOrientation::PortraitUpsideDown: return Screen::autorotateToPortraitUpsideDown();
        case ScreenOrientation::LandscapeLeft: return Screen::autorotateToLandscapeLeft();
        case ScreenOrientation::LandscapeRight: return Screen::autorotateToLandscapeRight();
        default: return false;
    }
}

bool DeviceScreen::Turn(ScreenOrientation to) {
    if (!inUse() || !IsFacing(to) || to == S().facing) return false;
    // Under a fixed orientation the app decides, so the hand has no effect; under auto-rotation
    // the target still needs its own permission.
    if (Screen::orientation() != ScreenOrientation::AutoRotation || !Allowed(to)) return false;
    Face(to);
    return true;
}

void DeviceScreen::OnOrientationRules() {
    if (!inUse()) return;
    const ScreenOrientation asked = Screen::orientation();
    if (IsFacing(asked)) {
        if (asked != S().facing) Face(asked);
        return;
    }
    // A position that is still allowed is kept. Held landscape left with only portrait allowed,
    // the loop below faces portrait; with nothing allowed, Face is not called and the device stays
    // as it is.
    if (asked != ScreenOrientation::AutoRotation || Allowed(S().facing)) return;
    for (ScreenOrientation o : {ScreenOrientation::Portrait, ScreenOrientation::LandscapeLeft,
                                ScreenOrientation::LandscapeRight, ScreenOrientation::PortraitUpsideDown}) {
        if (Allowed(o)) {
            Face(o);
            return;
        }
    }
}

void DeviceScreen::Face(ScreenOrientation facing) {
    int w = 0, h = 0;
    Rect safe;
    ScreenFor(S().device, facing, w, h, safe);
    S().facing = facing;
    Screen::SetResolution(w, h);
    Screen::SetSafeArea(safe);
}

}  // namespace Engine
