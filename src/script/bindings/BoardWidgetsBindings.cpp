// Script registrations for the Plinko board, the lucky wheel and keno balls, ripple and blink.
namespace Tovela::Bindings {

void RegisterBoardWidgets() {}

}  // namespace Tovela::Bindings
