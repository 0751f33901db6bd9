// Script registrations for the game widgets: slot reels, fly effects, Plinko, the lucky wheel, keno balls, ripple and blink.
#include "script/bindings/Bindings.h"

namespace Tovela::Bindings {

void RegisterWidgets() {}

}  // namespace Tovela::Bindings
