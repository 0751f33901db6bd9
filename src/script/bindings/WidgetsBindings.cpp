// Script registrations for the game widgets: slot reels, fly effects, Plinko, the lucky wheel,
// keno balls, ripple and blink. Each widget family registers in a file of its own.
#include "script/bindings/Bindings.h"

namespace Tovela::Bindings {

void RegisterReelAndFlyWidgets();  // ReelWidgetsBindings.cpp: slot reels and fly effects
void RegisterBoardWidgets();       // BoardWidgetsBindings.cpp: Plinko, wheel, keno, ripple, blink

void RegisterWidgets() {
    RegisterReelAndFlyWidgets();
    RegisterBoardWidgets();
}

}  // namespace Tovela::Bindings
