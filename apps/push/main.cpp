// tovela-push: delivers one push message to a client running with --push-listen on a data
// directory, as a messaging service would deliver it to the device.
//
//   tovela-push DATA_DIR '{"from": "...", "data": {"key": "value"}, "notification": "..."}'
//
// Exit codes: 0 the client took the message; 1 the message is malformed or the client refused
// it (the reason is printed); 2 wrong usage, or no client listens on DATA_DIR.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/services/PushMessage.h"
#include "platform/services/PushSocket.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fprintf(stderr,
                     "usage: tovela-push DATA_DIR JSON\n"
                     "  delivers JSON, {\"from\": \"...\", \"data\": {...}, \"notification\": \"...\"}, to the\n"
                     "  client running with --push-listen on DATA_DIR\n");
        return 2;
    }
    const std::string dataDir = argv[1];
    const std::string json = argv[2];
    // Checked here too, so a mistake is told without a running client; the client checks again.
    auto parsed = Engine::ParsePushMessage(json);
    if (!parsed) {
        std::fprintf(stderr, "tovela-push: the message is malformed: %s\n", parsed.error().c_str());
        return 1;
    }
    auto answer = Engine::SendPushMessage(dataDir, json);
    if (!answer) {
        std::fprintf(stderr, "tovela-push: %s\n", answer.error().c_str());
        return 2;
    }
    if (answer.value() != "ok") {
        std::fprintf(stderr, "tovela-push: the client %s\n", answer.value().c_str());
        return 1;
    }
    std::printf("tovela-push: delivered\n");
    return 0;
}
