// An inspection component: who holds which bundle, and which bundles each requester holds.
// `Statistics()` fills its lists from the asset bundle manager's loaded map; nothing in the
// client calls it. The holder lists are the manager's own lists, so they stay live.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"

namespace Tovela {

struct MonitorTemplate {
    std::string abName;
    std::shared_ptr<std::vector<std::string>> holderNames;  // the bundle's requester list itself
};

struct MonitorReflectionTemplate {
    std::string holderName;
    std::shared_ptr<std::vector<std::string>> abNames;
};

class AssetBundleMgrMonitor : public Engine::Behaviour {
public:
    // Requester name -> bundle names, in the order the requesters were first met.
    using HolderMap = std::vector<std::pair<std::string, std::shared_ptr<std::vector<std::string>>>>;

    void Statistics();

    std::vector<MonitorTemplate> list;
    HolderMap dict;
    std::vector<MonitorReflectionTemplate> reflectionList;
};

}  // namespace Tovela
