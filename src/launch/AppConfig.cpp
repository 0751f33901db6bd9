/*
 * Builds the launch record in two layers: the constructor takes the update domains from the launch
 * settings, then `FromJson` lays the values of the text over them.
 */
#include "launch/AppConfig.h"

#include "launch/LaunchSettings.h"
#include "util/JsonFields.h"

namespace Tovela {

AppConfig::AppConfig() : updateUrls(LaunchSettings::Get().defaultUpdateUrls) {}

Result<AppConfig> AppConfig::FromJson(std::string_view text) {
    TRY_ASSIGN(auto doc, JsonFields::Parse(text));
    // Text such as `[1]` parses but has no keys to read.
    if (!doc.IsObject()) return Failure{"the configuration is not a JSON object"};
    using namespace JsonFields;
    AppConfig c;
    // Each read gets the field's present value as its fallback, so `{"channel": 7}` changes the
    // channel alone. A failed read returns at once and the local record is dropped.
    TRY_ASSIGN(c.channel, ReadInt32(doc, "channel", c.channel));
    TRY_ASSIGN(c.version, ReadString(doc, "version", c.version));
    TRY_ASSIGN(c.gameParam, ReadString(doc, "gameParam", c.gameParam));
    TRY_ASSIGN(c.connectServer, ReadString(doc, "connectServer", c.connectServer));
    TRY_ASSIGN(c.updateUrl, ReadString(doc, "updateUrl", c.updateUrl));
    TRY_ASSIGN(c.openLog, ReadBool(doc, "openLog", c.openLog));
    TRY_ASSIGN(c.adJustToken, ReadString(doc, "adJustToken", c.adJustToken));
    TRY_ASSIGN(c.isAdJustSandBox, ReadBool(doc, "isAdJustSandBox", c.isAdJustSandBox));
    TRY_ASSIGN(c.appsFlyerKey, ReadString(doc, "appsFlyerKey", c.appsFlyerKey));
    TRY_ASSIGN(c.appVersionUrl, ReadString(doc, "appVersionUrl", c.appVersionUrl));
    TRY_ASSIGN(c.updateUrls, ReadStringArray(doc, "updateUrls", c.updateUrls));
    return c;
}

}  // namespace Tovela
