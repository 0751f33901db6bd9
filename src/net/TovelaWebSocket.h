// The WebSocket transport to the game server: one connection carrying the same binary frames as
// the TCP client (4-byte big-endian length = 2 + body length, 2-byte code, body), one frame per
// WebSocket message. A component singleton; scripts reach it through the binding layer.
//
// The platform client raises its notifications on the main thread from the frame loop's Pump
// phase; open, close and error go straight to the script callbacks, frames are queued and
// delivered in one batch from this component's Update. Text messages are ignored.
//
// Not for: anything but the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/ByteArray.h"
#include "net/MessageQueue.h"
#include "platform/websocket/WebSocket.h"
#include "util/MonoSingleton.h"

namespace Tovela {

class TovelaWebSocket : public MonoSingleton<TovelaWebSocket> {
public:
    // Bodies are plain arrays that stay valid after the call.
    std::function<void(int code, const ByteArray& body)> ReceivePkgHandle;
    std::function<void()> OnConnect;
    std::function<void(uint16_t code, const std::string& reason)> OnClosed;
    std::function<void(const std::string& message)> OnError;

    // The current connection; null before the first StartConnect.
    std::shared_ptr<Engine::WebSocket> socket;
    std::string address;

    // Options of the next connection (message size limit, extra trusted certificates).
    Engine::WebSocketOptions options;

    // Drops any previous connection without a callback for it, then connects to `address`.
    void StartConnect(const std::string& address);
    // Sends one binary message while connecting or open; otherwise does nothing.
    void SendMessage(const ByteArray& msgObj);
    // Closes without raising OnClosed or OnError for this close.
    void CloseConnect();
    bool IsConnect() const;
    void Dispose() override;

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void Attach();
    void Detach(bool openAndMessageToo);
    void OnMessage(bool binary, const std::vector<uint8_t>& data);

    int openId_ = 0, messageId_ = 0, closeId_ = 0, errorId_ = 0;
    std::unique_ptr<MessageQueue> mReceiveMsgQueue;
    std::vector<ByteArray> mTempMsgList;
    std::vector<int> mTemCodelList;
};

}  // namespace Tovela
