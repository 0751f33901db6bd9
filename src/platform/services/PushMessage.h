// A push message as the messaging backend hands it to the app, and its JSON form on the local
// delivery path (`tovela-push DATA_DIR JSON`):
//
//   {"from": "sender id", "data": {"key": "value", ...}, "notification": "title and content"}
//
// "from" is required and a string; "data" (an object whose values are all strings) and
// "notification" (a string) are optional; "message_id" (a string) may name the message. Any
// other key, type or shape is refused with a reason the sender can act on, and nothing of the
// message reaches the app.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/services/ServiceJournal.h"
#include "util/Result.h"

namespace Engine {

struct PushMessage {
    std::string From;
    TextPairs Data;                           // in the sender's order
    std::optional<std::string> Notification;  // the notification's text, when it has one
    std::string MessageId;
};

// The arguments of the messaging callbacks.
struct TokenReceivedEventArgs {
    std::string Token;
};
struct MessageReceivedEventArgs {
    PushMessage Message;
};

// Messages longer than this are refused.
constexpr size_t kMaxPushMessageBytes = 64 * 1024;

Tovela::Result<PushMessage> ParsePushMessage(std::string_view json);

}  // namespace Engine
