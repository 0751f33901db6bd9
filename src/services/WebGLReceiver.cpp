/*
 * Cuts the query out of a page address and passes its name and value pairs to WebGLManager one by
 * one, in the order they stand in the address.
 */
#include "services/WebGLReceiver.h"

#include <vector>

#include "platform/engine/Log.h"
#include "services/WebGLManager.h"

namespace Tovela {

namespace {

// Every piece between separators, empty ones included.
std::vector<std::string> Split(const std::string& text, char separator) {
    // There is always at least one piece: "a==b" gives "a", "" and "b", and an empty text gives
    // one empty piece.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

void WebGLReceiver::OnUrlCallback(const std::string& url) {
    Engine::Log::Info("OnUrlCallback = " + url);
    if (url.find('?') == std::string::npos) return;
    // Only the piece after the first "?" is read, so "p?a=1?b=2" yields just a = 1.
    std::vector<std::string> parts = Split(url, '?');
    if (parts.size() < 2) return;
    for (const std::string& piece : Split(parts[1], '&')) {
        if (piece.find('=') == std::string::npos) continue;
        std::vector<std::string> pair = Split(piece, '=');
        if (pair.size() >= 2) WebGLManager::Instance()->AddKey(pair[0], pair[1]);
    }
}

}  // namespace Tovela
