#include "net/TovelaWebSocket.h"

#include <exception>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

namespace Tovela {

using Engine::Log;
using Engine::WebSocketState;

void TovelaWebSocket::StartConnect(const std::string& address_) {
    address = address_;
    if (socket) {
        socket->CloseAsync();
        Detach(true);
        socket.reset();
    }
    socket = Engine::WebSocket::Create(address, options);
    Attach();
    socket->ConnectAsync();
    mReceiveMsgQueue = std::make_unique<MessageQueue>(10);
    mTempMsgList.clear();
    mTemCodelList.clear();
}

void TovelaWebSocket::SendMessage(const ByteArray& msgObj) {
    if (!socket) return;
    auto state = socket->GetState();
    if (state == WebSocketState::Open || state == WebSocketState::Connecting) socket->Send(msgObj);
}

void TovelaWebSocket::CloseConnect() {
    if (!socket || socket->GetState() == WebSocketState::Closed) {
        Log::Info("CloseConnect  false");
        return;
    }
    socket->OnClose.Remove(closeId_);
    socket->OnError.Remove(errorId_);
    closeId_ = errorId_ = 0;
    socket->CloseAsync();
}

bool TovelaWebSocket::IsConnect() const {
    if (Engine::Application::internetReachability() == Engine::NetworkReachability::NotReachable) return false;
    if (!socket) return false;
    auto state = socket->GetState();
    return state == WebSocketState::Open || state == WebSocketState::Connecting;
}

void TovelaWebSocket::Dispose() {
    MonoSingleton<TovelaWebSocket>::Dispose();
    if (socket) socket->CloseAsync();
}

void TovelaWebSocket::OnDestroy() {
    // The handlers point at this component: nothing may reach them once it is gone.
    if (!socket) return;
    Detach(true);
    socket->CloseAsync();
    socket.reset();
}

void TovelaWebSocket::Attach() {
    // Each callback is copied before the call: it may replace itself while it runs.
    openId_ = socket->OnOpen.Add([this] {
        if (auto f = OnConnect) f();
    });
    messageId_ = socket->OnMessage.Add([this](bool binary, const std::vector<uint8_t>& data) { OnMessage(binary, data); });
    closeId_ = socket->OnClose.Add([this](uint16_t code, const std::string& reason) {
        if (auto f = OnClosed) f(code, reason);
    });
    errorId_ = socket->OnError.Add([this](const std::string& message) {
        if (auto f = OnError) f(message);
    });
}

void TovelaWebSocket::Detach(bool openAndMessageToo) {
    socket->OnClose.Remove(closeId_);
    socket->OnError.Remove(errorId_);
    closeId_ = errorId_ = 0;
    if (!openAndMessageToo) return;
    socket->OnOpen.Remove(openId_);
    socket->OnMessage.Remove(messageId_);
    openId_ = messageId_ = 0;
}

void TovelaWebSocket::OnMessage(bool binary, const std::vector<uint8_t>& data) {
    if (!binary || !mReceiveMsgQueue) return;
    if (data.size() < 6) return;
    const uint8_t* p = data.data();
    int32_t len = static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]));
    int code = static_cast<int16_t>((uint16_t(p[4]) << 8) | uint16_t(p[5]));
    int64_t bodyLength = int64_t(len) - 2;
    // Too short for the body it announces (or a negative one): dropped, as a broken frame.
    if (bodyLength < 0 || 6 + bodyLength > static_cast<int64_t>(data.size())) return;
    mReceiveMsgQueue->Add(code, ByteArray(p + 6, p + 6 + bodyLength));
}

void TovelaWebSocket::Update() {
    if (!mReceiveMsgQueue || mReceiveMsgQueue->Empty()) return;
    mReceiveMsgQueue->MoveTo(mTemCodelList, mTempMsgList);
    // A handler may reconnect (which resets the scratch lists) or replace itself: deliver from
    // lists and a handler that nothing else can touch meanwhile.
    std::vector<int> codes = std::move(mTemCodelList);
    std::vector<ByteArray> bodies = std::move(mTempMsgList);
    auto handler = ReceivePkgHandle;
    // A handler that fails on one frame is logged and the rest of the batch is delivered:
    // dropping them would lose frames the server will not send again.
    for (size_t i = 0; i < bodies.size() && handler; ++i) {
        if (!ReceivePkgHandle) break;
        try {
            handler(codes[i], bodies[i]);
        } catch (const std::exception& e) {
            Log::Error(std::string("Got the an exception :") + e.what());
        } catch (...) {
            Log::Error("Got the an exception :unknown exception");
        }
    }
    mTempMsgList.clear();
    mTemCodelList.clear();
}

}  // namespace Tovela
