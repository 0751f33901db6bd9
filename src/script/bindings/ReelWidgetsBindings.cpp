// Script registrations for the slot reels and the fly effects.
namespace Tovela::Bindings {

void RegisterReelAndFlyWidgets() {}

}  // namespace Tovela::Bindings
