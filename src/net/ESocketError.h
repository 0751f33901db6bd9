// Result codes the TCP client reports through its connect and closed callbacks.
#pragma once

namespace Tovela {

struct ESocketError {
    // Connected ("Connect successfully").
    static constexpr int NORMAL = 0;
    // Sending while no send thread runs ("net disconnect"), or on a socket already closed.
    static constexpr int ERROR_1 = -1;
    // Sending failed for any other reason.
    static constexpr int ERROR_2 = -2;
    // The server could not be reached: connect timed out or failed ("服务器没有开启").
    static constexpr int ERROR_3 = -3;
    // Connect failed otherwise (name lookup), receiving failed, or closing failed.
    static constexpr int ERROR_4 = -4;
    // The client closed an open socket; the message is the reason given to Close.
    static constexpr int ERROR_5 = -5;
    // Reserved; never reported.
    static constexpr int ERROR_6 = -6;
    static constexpr int ERROR_7 = -7;
    static constexpr int ERROR_8 = -8;
};

}  // namespace Tovela
