/*
 * Looks up the label and camera once on creation, then resolves each click to a link through them.
 */
#include "ui/RichLinkProcess.h"

#include "platform/engine/GameObject.h"

using namespace Engine;

void RichLinkProcess::Awake() {
    ttp = GetComponent<RichLabel>();
    if (GameObject* go = GameObject::Find(uiCamPath)) cam = go->GetComponent<Camera>();
}

void RichLinkProcess::OnPointerClick(PointerEventData& eventData) {
    RichLabel* label = ttp.Get();
    if (!label) return;
    RichLink link;
    if (!label->GetLinkAt(eventData.position, cam.Get(), link)) return;
    // Calls a copy, so the callback may replace or clear `clickCallBack` while it runs.
    if (auto fn = clickCallBack) fn(link.id, link.text);
}
