/*
 * Maps layer names to ids and to draw positions counted from "Default". One table serves the whole
 * process: SetLayers rebuilds its current list but only adds to its name-to-id map. Lookups scan
 * the current list, so a name that has been dropped reads as unknown until it is listed again.
 */
#include "platform/anim/SortingLayer.h"

#include <algorithm>
#include <map>

namespace Engine {

namespace {

struct Table {
    std::vector<SortingLayer> layers{SortingLayer{}};
    std::map<std::string, int> ids{{"Default", 0}};
    int nextId = 1;
};

Table& State() {
    static Table t;
    return t;
}

const SortingLayer* ById(int id) {
    for (auto& l : State().layers)
        if (l.id == id) return &l;
    return nullptr;
}

}  // namespace

void SortingLayer::SetLayers(const std::vector<std::string>& names) {
    Table& t = State();
    std::vector<std::string> ordered;
    for (auto& n : names)
        if (!n.empty() && std::find(ordered.begin(), ordered.end(), n) == ordered.end()) ordered.push_back(n);
    if (std::find(ordered.begin(), ordered.end(), "Default") == ordered.end()) ordered.insert(ordered.begin(), "Default");
    // The list Back, Default, Front has base 1 and gives the values -1, 0 and 1.
    const int base = static_cast<int>(std::find(ordered.begin(), ordered.end(), "Default") - ordered.begin());
    t.layers.clear();
    for (size_t i = 0; i < ordered.size(); ++i) {
        // A known name keeps its old id, even after being absent from a list; nextId moves on only
        // for a new name.
        auto [it, fresh] = t.ids.try_emplace(ordered[i], t.nextId);
        if (fresh) ++t.nextId;
        t.layers.push_back({it->second, ordered[i], static_cast<int>(i) - base});
    }
}

const std::vector<SortingLayer>& SortingLayer::layers() { return State().layers; }

int SortingLayer::NameToID(const std::string& name) {
    for (auto& l : State().layers)
        if (l.name == name) return l.id;
    return 0;
}

std::string SortingLayer::IDToName(int id) {
    const SortingLayer* l = ById(id);
    return l ? l->name : "Default";
}

bool SortingLayer::IsValid(int id) { return ById(id) != nullptr; }

int SortingLayer::GetLayerValueFromID(int id) {
    const SortingLayer* l = ById(id);
    return l ? l->value : 0;
}

int SortingLayer::GetLayerValueFromName(const std::string& name) { return GetLayerValueFromID(NameToID(name)); }

}  // namespace Engine
