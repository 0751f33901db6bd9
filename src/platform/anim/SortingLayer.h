// Sorting layers: named bands of draw order. Everything drawn (renderers, canvases) names a
// layer; a layer further down the list draws above every layer before it, whatever the
// sorting orders inside the layers say. "Default" always exists, with id 0 and value 0; layers
// listed before it have negative values.
//
// The project's layers are set once at start (`SetLayers`), from code or configuration. An
// unknown name reads as "Default".
#pragma once

#include <string>
#include <vector>

namespace Engine {

struct SortingLayer {
    int id = 0;
    std::string name = "Default";
    int value = 0;

    // Replaces the list, beneath first. "Default" is put first when the list does not name it.
    // A name keeps its id across calls, so renderers that hold ids stay on their layer.
    static void SetLayers(const std::vector<std::string>& namesBeneathFirst);
    static const std::vector<SortingLayer>& layers();

    static int NameToID(const std::string& name);  // 0 for an unknown name
    static std::string IDToName(int id);           // "Default" for an unknown id
    static bool IsValid(int id);
    static int GetLayerValueFromID(int id);
    static int GetLayerValueFromName(const std::string& name);
};

}  // namespace Engine
