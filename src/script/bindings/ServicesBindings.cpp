// Script registrations for attribution, push messaging and the native bridges:
// `Tovela.FireBaseMgr` (glue), `Tovela.ADJustMgr`, `Tovela.AppsFlyerMgr`, `Tovela.Share`,
// `Tovela.WebGLManager`, `Tovela.WebGLReceiver`, `Tovela.WebViewTool`,
// `Tovela.NativeGalleryHelper` (reached through the reflection fallback), and the platform's
// `Engine.WebView` with the messaging callbacks' argument types.
#include "script/bindings/Bindings.h"

#include <map>

#include "platform/engine/Log.h"
#include "platform/lua/LuaClass.h"
#include "platform/media/Texture2D.h"
#include "platform/services/PushMessage.h"
#include "platform/services/WebView.h"
#include "script/LuaManager.h"
#include "services/ADJustMgr.h"
#include "services/AppsFlyerMgr.h"
#include "services/FireBaseMgr.h"
#include "services/NativeGalleryHelper.h"
#include "services/Share.h"
#include "services/WebGLManager.h"
#include "services/WebGLReceiver.h"
#include "services/WebViewTool.h"

namespace Tovela::Bindings {

using namespace Engine;

namespace {

// std::map sorts by key and keeps the first of equal keys, so the pairs b=1, a=2, b=3 become a=2,
// b=1. The order of the pairs and later duplicates are lost on the way to Lua.
std::map<std::string, std::string> AsMap(const TextPairs& pairs) { return {pairs.begin(), pairs.end()}; }

// The messaging manager sits below the script host, so the host hands it the way into
// `GameMain.OnReceivedMessage`: the text goes as a string argument, never into Lua source.
bool CallGameMainOnReceivedMessage(const std::string& text) {
    // Asked first, so that Instance() is called only when a host exists. False tells the caller
    // that the text was not delivered, just as it does below when GameMain has no such function.
    if (!LuaManager::HasInstance()) return false;
    LuaFunction fn = LuaManager::Instance()->GetGlobalFunction("GameMain", "OnReceivedMessage");
    if (!fn) return false;
    // The first argument is a label for the call, the second is what the script receives. The
    // outcome is not looked at, so true means that the function was found and called, not that the
    // script handled the message.
    fn.SafeCall("GameMain.OnReceivedMessage", text);
    return true;
}

}  // namespace

void RegisterServices() {
    // Host and Lua function are looked up anew for each message, so this can be installed before
    // either of them exists.
    FireBaseMgr::scriptReceiver = CallGameMainOnReceivedMessage;

    // Data is copied in both directions. Reading builds a new map, so changing an entry of the
    // result leaves the message as it was: a script reads the table, edits it and assigns it back.
    // The assignment replaces all pairs and stores them in key order.
    LuaClass<PushMessage>("Engine", "PushMessage", "a push message: sender, data pairs, notification text")
        .Value()
        .Constructor<>()
        .Field("From", &PushMessage::From)
        .Property("Data", [](const PushMessage& m) { return AsMap(m.Data); },
                  [](PushMessage& m, std::map<std::string, std::string> data) { m.Data.assign(data.begin(), data.end()); })
        .Field("Notification", &PushMessage::Notification)
        .Field("MessageId", &PushMessage::MessageId);
    // The empty constructor lets a script build the argument itself, fill in Token and pass it to
    // OnTokenReceived of the manager below.
    LuaClass<TokenReceivedEventArgs>("Engine", "TokenReceivedEventArgs", "the argument of a new registration token")
        .Value()
        .Constructor<>()
        .Field("Token", &TokenReceivedEventArgs::Token);
    LuaClass<MessageReceivedEventArgs>("Engine", "MessageReceivedEventArgs", "the argument of a received push message")
        .Value()
        .Constructor<>()
        .Field("Message", &MessageReceivedEventArgs::Message);
    // status is cast to int, so scripts compare plain numbers. None of the properties has a
    // setter; a script changes the page through LoadURL.
    LuaClass<WebView>("Engine", "WebView", "the embedded web view: loads pages, keeps their status and title")
        .Base<Behaviour>()
        .Method("LoadURL", &WebView::LoadURL, "url")
        .Property("isInitialized", &WebView::isInitialized)
        .Property("isLoading", &WebView::isLoading)
        .Property("url", [](const WebView& w) { return w.url(); })
        .Property("status", [](const WebView& w) { return static_cast<int>(w.status()); })
        .Property("title", [](const WebView& w) { return w.title(); })
        .Property("error", [](const WebView& w) { return w.error(); })
        .Property("loadCount", &WebView::loadCount);

    // sender keeps its place in the script's call, but the C++ side gets nullptr for it.
    // RequestPermissionAsync is started as a task on the manager, so the script goes on at once
    // and gets no result back. The token property reads through the same GetToken as the method
    // and writes through SetToken.
    LuaClass<FireBaseMgr>("Tovela", "FireBaseMgr", "push messaging: registration token and messages")
        .Base<Behaviour>()
        .Instance([] { return FireBaseMgr::Instance(); })
        .Method("GetToken", &FireBaseMgr::GetToken)
        .Method("OnTokenReceived",
                [](FireBaseMgr& m, LuaRef, const TokenReceivedEventArgs& args) { m.OnTokenReceived(nullptr, args); },
                "sender, args")
        .Method("OnMessageReceived",
                [](FireBaseMgr& m, LuaRef, const MessageReceivedEventArgs& args) { m.OnMessageReceived(nullptr, args); },
                "sender, args")
        .Method("OnReceivedMessage", &FireBaseMgr::OnReceivedMessage, "titleAndContent")
        .Method("RequestPermissionAsync", [](FireBaseMgr& m) { m.StartTask(m.RequestPermissionAsync()); })
        .Property("token", &FireBaseMgr::GetToken, &FireBaseMgr::SetToken)
        .Field("onGetToken", &FireBaseMgr::onGetToken);

    // eventNameToToken can be read from scripts but not replaced.
    LuaClass<ADJustMgr>("Tovela", "ADJustMgr", "Adjust attribution: business events by name")
        .Base<Behaviour>()
        .Reflective()
        .Instance([] { return ADJustMgr::Instance(); })
        .Method("Launch", &ADJustMgr::Launch, "token, isSadnBox")
        .Method("AddEvent", &ADJustMgr::AddEvent, "eventName")
        .Method("AddDeposit", &ADJustMgr::AddDeposit, "eventName, amount, currency")
        .Method("AddEventWithParameter", &ADJustMgr::AddEventWithParameter, "eventName, key, value")
        .ReadOnlyField("eventNameToToken", &ADJustMgr::eventNameToToken);
    LuaClass<AppsFlyerMgr>("Tovela", "AppsFlyerMgr", "AppsFlyer attribution: in-app events")
        .Base<Behaviour>()
        .Reflective()
        .Instance([] { return AppsFlyerMgr::Instance(); })
        .Method("Launch", &AppsFlyerMgr::Launch, "key")
        .Method("AddEvent", &AppsFlyerMgr::AddEvent, "eventName, key, value");
    // No Behaviour base is given, so to scripts this is a plain object, reached through its
    // instance and ended with Dispose, and not a scene component.
    LuaClass<Share>("Tovela", "Share", "the share sheet, a messaging app's link, the SMS composer")
        .Reflective()
        .Instance([] { return Share::Instance(); })
        .Method("ShareText", &Share::ShareText, "text")
        .Method("ShareTextWithWhatsApp", &Share::ShareTextWithWhatsApp, "text, message")
        .Method("SendSmsMessage", &Share::SendSmsMessage, "phoneNumber, message")
        .Method("Dispose", &Share::Dispose);
    LuaClass<WebGLReceiver>("Tovela", "WebGLReceiver", "receives the browser page's address")
        .Base<Behaviour>()
        .Reflective()
        .Method("Init", &WebGLReceiver::Init)
        .Method("OnUrlCallback", &WebGLReceiver::OnUrlCallback, "url")
        .Field("Inited", &WebGLReceiver::Inited);
    // receiver and dict are open fields, so a script can replace either one without going through
    // AddKey.
    LuaClass<WebGLManager>("Tovela", "WebGLManager", "the browser build's page parameters")
        .Base<Behaviour>()
        .Reflective()
        .Instance([] { return WebGLManager::Instance(); })
        .Method("AddKey", &WebGLManager::AddKey, "key, keyValue")
        .Method("GetKey", &WebGLManager::GetKey, "key")
        .Method("UrlEncode", &WebGLManager::UrlEncode, "url")
        .Field("receiver", &WebGLManager::receiver)
        .Field("dict", &WebGLManager::dict);
    LuaClass<WebViewTool>("Tovela", "WebViewTool", "shows a web page in the UI through the embedded web view")
        .Base<Behaviour>()
        .Reflective()
        .Method("ViewLoadUrl", &WebViewTool::ViewLoadUrl, "url, initCallBack")
        .Method("LoadUrl", &WebViewTool::LoadUrl, "url, initCallBack")
        .Field("webViewBlueprint", &WebViewTool::webViewBlueprint);
    LuaClass<NativeGalleryHelper>("Tovela", "NativeGalleryHelper", "saving pictures to the gallery (does nothing here)")
        .Base<Behaviour>()
        .Reflective()
        .Method("SaveImage", &NativeGalleryHelper::SaveImage, "image, album, filename, callback");
}

}  // namespace Tovela::Bindings
