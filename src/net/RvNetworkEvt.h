// One connection event waiting for the main thread: the callback to call and what to pass it.
#pragma once

#include <functional>
#include <string>

namespace Tovela {

class RvNetworkBase;

struct RvNetworkEvt {
    using Handle = std::function<void(RvNetworkBase* sender, int result, const std::string& msg)>;

    RvNetworkBase* sender = nullptr;
    int result = 0;
    std::string msg;
    Handle evtHandle;
};

}  // namespace Tovela
