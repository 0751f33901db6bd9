/*
 * Stores the object's instance id in Awake, replacing any earlier value.
 */
#include "ui/UIDragHandler.h"

#include "platform/engine/GameObject.h"

namespace Tovela {

void UIDragHandler::Awake() { instanceId = gameObject()->GetInstanceID(); }

}  // namespace Tovela
