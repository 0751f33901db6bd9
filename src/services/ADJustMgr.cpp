#include "services/ADJustMgr.h"

namespace Tovela {

void ADJustMgr::Launch(const std::string& token_, bool isSadnBox) {
    token = token_;
    launchedInSandbox = isSadnBox;
    ++launchCount;
}

}  // namespace Tovela
