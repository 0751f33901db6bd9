#include "services/AppsFlyerMgr.h"

namespace Tovela {

void AppsFlyerMgr::Launch(const std::string& key) {
    token = key;
    ++launchCount;
}

}  // namespace Tovela
