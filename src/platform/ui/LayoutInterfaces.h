// The layout system's interfaces. An element tells its parent's layout group how large it wants
// to be (minimum, preferred, flexible share, per axis; a negative value means "no say"); a
// controller sets rectangles (a group its children's, a self controller its own).
//
// One layout pass (LayoutRebuilder) runs per root: the horizontal inputs bottom-up, the
// horizontal controllers top-down, then the same vertically, so a height may depend on a width
// set in the same pass (wrapped text, a grid's rows).
#pragma once

namespace Engine {

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return 0; }
    virtual float preferredWidth() const { return 0; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return 0; }
    virtual float preferredHeight() const { return 0; }
    virtual float flexibleHeight() const { return -1; }
    // Among the elements of one object, the highest priority with a say wins; on a tie the
    // largest value.
    virtual int layoutPriority() const { return 0; }
};

class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// Lays out its children.
class ILayoutGroup : public ILayoutController {};

// Sets its own object's rectangle; runs before the groups of the same object.
class ILayoutSelfController : public ILayoutController {};

// An element a parent group leaves out.
class ILayoutIgnorer {
public:
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

}  // namespace Engine
