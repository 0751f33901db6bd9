// Connection state of the TCP client, shared by its threads.
#pragma once

#include <cstdint>

namespace Tovela {

enum class SOCKSTAT : int32_t {
    CLOSED = 0,
    // Defined for the scripts; the client itself never enters it.
    CONNECTING = 1,
    CONNECTED = 2,
};

}  // namespace Tovela
