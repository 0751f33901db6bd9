// Reads object templates and scenes stored as JSON in bundles into detached object trees.
//
// A document holds one tree ("root", an object template) or several ("roots", a scene):
//
//   {"format": 1,
//    "root": {"name": "Ball", "id": "ball", "active": true, "tag": "Untagged", "layer": 0,
//             "transform": {"id": "ballT", "type": "RectTransform", "localPosition": [0, 1, 0],
//                           "localEulerAngles": [0, 0, 90], "localScale": [1, 1, 1],
//                           "fields": {...}},
//             "components": [{"type": "Spinner", "id": "spin", "enabled": true,
//                             "fields": {"speed": 2.5, "target": {"ref": "ballT"},
//                                        "icon": {"asset": "coin", "kind": "sprite",
//                                                 "bundle": "lobby/atlas"}}}],
//             "children": [ ... objects ... ]}}
//
// Components are created by their registered type name and their fields set by name through
// the type registry, exactly as `Object::Instantiate` copies them, so a template read from a
// bundle and instantiated equals the same tree built in code. `{"ref": id}` points at an object,
// a transform or a component of the same document (forward references work); `{"asset": ...}`
// points at an asset of a bundle, this one when "bundle" is left out. A curve field holds
// `{"keys": [[time, value, inTangent, outTangent], ...], "preWrapMode": "Clamp",
// "postWrapMode": "Loop"}` (a key may be just [time, value], or add inWeight, outWeight and the
// weighted mode; a tangent "Infinity" makes a step).
//
// What it refuses, with one line naming the object and the fault: an unknown component type or
// field, a value that does not fit its field, an id given twice or never given, nesting deeper
// than `kMaxDepth`. An asset that cannot be found (its bundle is not open) is not a fault of the
// document: the field stays empty and a warning says which asset was missing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle/AssetKind.h"

namespace Engine {

class GameObject;
class Object;

class TemplateReader {
public:
    static constexpr int kFormat = 1;
    static constexpr int kMaxDepth = 128;

    // Finds an asset for an {"asset": ...} value; `bundle` is empty for the document's own
    // bundle, `kind` is null when the document names none.
    using AssetResolver = std::function<Object*(std::string_view bundle, std::string_view asset,
                                                const AssetKind* kind)>;

    // The trees of the document, in document order; empty with a reason in `error` on failure.
    // `documentName` is used in messages.
    static std::vector<std::shared_ptr<GameObject>> Read(std::string_view json,
                                                         const std::string& documentName,
                                                         const AssetResolver& resolve,
                                                         std::string* error);
};

}  // namespace Engine
