/*
 * Button 0 is polled on each Update; the log line precedes the ripple check.
 */
#include "widgets/ClickEmit.h"

#include "platform/engine/Log.h"
#include "platform/ui/Input.h"

namespace Tovela {

void ClickEmit::Update() {
    if (!Engine::Input::GetMouseButtonDown(0)) return;
    Engine::Log::Info("press mouse .");
    if (ripple) ripple->Emit(x, y);
}

}  // namespace Tovela
