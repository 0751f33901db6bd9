// Overrides the sizes an object reports to its parent's layout group. A value of -1 leaves the
// say to the object's other elements (its text, its image); `layoutPriority` 1 beats them.
// `ignoreLayout` takes the object out of its parent's layout altogether.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/LayoutInterfaces.h"

namespace Engine {

class LayoutElement : public Behaviour, public ILayoutElement, public ILayoutIgnorer {
public:
    static void Reflect(TypeBuilder<LayoutElement>& b) {
        b.Field("ignoreLayout", &LayoutElement::ignore)
            .Field("minWidth", &LayoutElement::minWidth_)
            .Field("minHeight", &LayoutElement::minHeight_)
            .Field("preferredWidth", &LayoutElement::preferredWidth_)
            .Field("preferredHeight", &LayoutElement::preferredHeight_)
            .Field("flexibleWidth", &LayoutElement::flexibleWidth_)
            .Field("flexibleHeight", &LayoutElement::flexibleHeight_)
            .Field("layoutPriority", &LayoutElement::priority_);
    }

    bool ignore = false;

    bool ignoreLayout() const override { return ignore; }
    float minWidth() const override { return minWidth_; }
    float minHeight() const override { return minHeight_; }
    float preferredWidth() const override { return preferredWidth_; }
    float preferredHeight() const override { return preferredHeight_; }
    float flexibleWidth() const override { return flexibleWidth_; }
    float flexibleHeight() const override { return flexibleHeight_; }
    int layoutPriority() const override { return priority_; }

    void SetIgnoreLayout(bool v) { ignore = v; }
    void SetMinWidth(float v) { minWidth_ = v; }
    void SetMinHeight(float v) { minHeight_ = v; }
    void SetPreferredWidth(float v) { preferredWidth_ = v; }
    void SetPreferredHeight(float v) { preferredHeight_ = v; }
    void SetFlexibleWidth(float v) { flexibleWidth_ = v; }
    void SetFlexibleHeight(float v) { flexibleHeight_ = v; }
    void SetLayoutPriority(int v) { priority_ = v; }

private:
    float minWidth_ = -1, minHeight_ = -1;
    float preferredWidth_ = -1, preferredHeight_ = -1;
    float flexibleWidth_ = -1, flexibleHeight_ = -1;
    int priority_ = 1;
};

}  // namespace Engine
