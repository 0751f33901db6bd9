// A simulated phone or tablet behind the screen: its natural (portrait) size, its unsafe edges
// (a notch, rounded corners, a home indicator) and the way it is being held. While a device is
// in use, the screen's size and safe area follow the way it faces, and it turns as a real one
// does when the app changes the orientation or its auto-rotation permissions:
//
//   a fixed orientation (portrait, upside down, landscape left or right)
//                      the device faces it at once
//   auto-rotation      the device stays as it is held when that way is allowed, and otherwise
//                      turns to the first allowed way of portrait, landscape left, landscape
//                      right, upside down
//
// `Turn` is the hand turning the device: it only changes the screen under auto-rotation and
// when that way is allowed. Landscape left is the device turned a quarter counter-clockwise
// from portrait (its top edge, with a notch, on the left).
//
// Without a device the screen is a plain window: orientation changes are only recorded. The
// player sets one up for --device, --safe-area and --orientation; tests use it to rotate.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Screen.h"

namespace Engine {

struct DeviceProfile {
    std::string name;   // what --device takes
    std::string model;  // SystemInfo.deviceModel while it is in use
    int width = 1080;   // in portrait, pixels
    int height = 1920;
    // Unsafe margins in portrait, pixels.
    int insetLeft = 0, insetTop = 0, insetRight = 0, insetBottom = 0;
    float dpi = 320;
    std::string description;
};

class DeviceScreen {
public:
    // A 20:9 phone with a notch, a 4:3 tablet, a 16:9 phone without unsafe margins.
    static const std::vector<DeviceProfile>& BuiltIn();
    static const DeviceProfile* Find(std::string_view name);
    // A device shaped like a screen as given: `width` x `height` with the margins of that
    // shape (left, top, right, bottom); a wider-than-high one is taken as held landscape left.
    static DeviceProfile FromScreen(int width, int height, int left, int top, int right, int bottom);
    // The way a device made by FromScreen is held to look as given.
    static ScreenOrientation NaturalFacing(int width, int height) {
        return width > height ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
    }

    // Puts the device behind the screen, held `facing` (portrait, upside down, landscape left
    // or right), and sets the screen from it.
    static void Use(const DeviceProfile& device, ScreenOrientation facing);
    // Back to a plain screen (as it is now).
    static void Release();
    static bool inUse();
    static const DeviceProfile& device();
    static ScreenOrientation facing();

    // The holder turns the device; true when the screen turned.
    static bool Turn(ScreenOrientation to);

    // Size and safe area of the device held that way.
    static void ScreenFor(const DeviceProfile& device, ScreenOrientation facing, int& width, int& height, Rect& safe);

private:
    static void OnOrientationRules();
    static void Face(ScreenOrientation facing);
    static bool Allowed(ScreenOrientation o);
};

}  // namespace Engine
