/*
 * HengPing and ShuPing each set a whole layout: the orientation with its permissions, then height
 * and width, then the scalers and fitters through two shared helpers that skip empty references.
 * Start ends in one of them, as `InitStateHengping` chooses. The auto-rotation pair changes only
 * Screen settings, so the scalers and fitters keep the layout of the last full switch.
 */
#include "ui/ScreenResolutionRatio.h"

#include "platform/engine/Screen.h"

namespace Tovela {

using namespace Engine;

void ScreenResolutionRatio::Scalers(Vector2 reference, float match) {
    for (auto& s : canvasScalers) {
        if (!s) continue;
        s->SetReferenceResolution(reference);
        s->SetMatchWidthOrHeight(match);
    }
}

void ScreenResolutionRatio::Fitters(bool island) {
    for (auto& a : safeAreas)
        if (a) a->SetLand(island);
}

void ScreenResolutionRatio::Start() {
    Scalers({static_cast<float>(standardHight), static_cast<float>(standardWidth)}, 1);
    Fitters(false);
    if (InitStateHengping) HengPing();
    else ShuPing();
}

void ScreenResolutionRatio::HengPing() {
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    Screen::SetAutorotateToPortrait(false);
    Screen::SetAutorotateToPortraitUpsideDown(false);
    Screen::SetAutorotateToLandscapeLeft(true);
    Screen::SetAutorotateToLandscapeRight(true);
    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
    // With the defaults, height becomes 1080 and width 1920, and the scalers get 1920 by 1080,
    // since `standardHight` holds the longer side.
    height = testHight;
    width = testWidth;
    Scalers({static_cast<float>(standardHight), static_cast<float>(standardWidth)}, 1);
    Fitters(false);
}

void ScreenResolutionRatio::ShuPing() {
    Screen::SetOrientation(ScreenOrientation::Portrait);
    Screen::SetAutorotateToPortrait(true);
    Screen::SetAutorotateToPortraitUpsideDown(true);
    Screen::SetAutorotateToLandscapeLeft(false);
    Screen::SetAutorotateToLandscapeRight(false);
    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
    height = testWidth;
    width = testHight;
    // The reverse of HengPing: with the defaults the reference becomes 1080 by 1920, and the match
    // goes from 1 to 0.
    Scalers({static_cast<float>(standardWidth), static_cast<float>(standardHight)}, 0);
    Fitters(true);
}

void ScreenResolutionRatio::OpenAutoRoation() {
    Screen::SetOrientation(ScreenOrientation::AutoRotation);
    Screen::SetAutorotateToPortrait(true);
    Screen::SetAutorotateToPortraitUpsideDown(true);
    Screen::SetAutorotateToLandscapeLeft(true);
    Screen::SetAutorotateToLandscapeRight(true);
}

// Goes to portrait whichever layout was active before OpenAutoRoation.
void ScreenResolutionRatio::CloseAutoRoation() {
    Screen::SetOrientation(ScreenOrientation::Portrait);
    Screen::SetAutorotateToPortrait(true);
    Screen::SetAutorotateToPortraitUpsideDown(true);
    Screen::SetAutorotateToLandscapeLeft(false);
    Screen::SetAutorotateToLandscapeRight(false);
}

}  // namespace Tovela
