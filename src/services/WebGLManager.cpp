/*
 * Stores the page parameters by name in dict, and turns a known "lang" value into a saved language
 * preference on the way in.
 */
#include "services/WebGLManager.h"

#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/web/WebForm.h"

namespace Tovela {

using Engine::Log;

void WebGLManager::Init() {
    if (!receiver) receiver = GetComponent<WebGLReceiver>();
}

void WebGLManager::AddKey(const std::string& key, const std::string& keyValue) {
    Log::Info("add key = " + key + " value = " + keyValue);
    // A language other than the two below leaves the saved preference as it was.
    if (key == "lang") {
        if (keyValue == "en") Engine::PlayerPrefs::SetInt("languageid", 1);
        else if (keyValue == "pt") Engine::PlayerPrefs::SetInt("languageid", 2);
    }
    if (dict.count(key)) {
        Log::Info("can not fine key = " + key);
        return;
    }
    dict.emplace(key, keyValue);
}

// An empty optional means the name never came; a parameter sent as "name=" gives an empty string
// instead.
std::optional<std::string> WebGLManager::GetKey(const std::string& key) const {
    auto it = dict.find(key);
    if (it != dict.end()) return it->second;
    Log::Info("can not fine key = " + key);
    return std::nullopt;
}

std::string WebGLManager::UrlEncode(const std::string& url) const { return Engine::WebForm::Escape(url); }

}  // namespace Tovela
