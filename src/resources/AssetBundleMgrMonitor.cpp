/*
 * Rebuilds two views of the loaded bundles on each call, one by bundle and one by requester.
 */
#include "resources/AssetBundleMgrMonitor.h"

#include <algorithm>

#include "resources/AssetBundleMgr.h"

namespace Tovela {

void AssetBundleMgrMonitor::Statistics() {
    list.clear();
    reflectionList.clear();
    dict.clear();
    for (const auto& [name, record] : AssetBundleMgr::LoadedAssetBundles()) {
        // Aliasing pointer: shares ownership of the record, points at its list.
        std::shared_ptr<std::vector<std::string>> holders(record, &record->requesterNameList);
        list.push_back({name, holders});
        for (const std::string& holder : *holders) {
            // A linear search keeps requesters in first-met order.
            auto it = std::find_if(dict.begin(), dict.end(), [&](const auto& e) { return e.first == holder; });
            if (it == dict.end()) {
                dict.emplace_back(holder, std::make_shared<std::vector<std::string>>());
                it = dict.end() - 1;
            }
            it->second->push_back(name);
        }
    }
    // Runs last, once the name lists are complete; `reflectionList` shares those lists with `dict`
    // instead of copying them.
    for (const auto& [holder, names] : dict) reflectionList.push_back({holder, names});
}

}  // namespace Tovela
