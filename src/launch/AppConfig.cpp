#include "launch/AppConfig.h"

#include "launch/JsonFields.h"
#include "launch/LaunchSettings.h"

namespace Tovela {

AppConfig::AppConfig() : updateUrls(LaunchSettings::Get().defaultUpdateUrls) {}

bool AppConfig::FromJson(std::string_view text, AppConfig& out, std::string* error) {
    rapidjson::Document doc;
    if (!JsonFields::Parse(text, doc, error)) return false;
    if (!doc.IsObject()) {
        if (error) *error = "the configuration is not a JSON object";
        return false;
    }
    AppConfig c;
    using namespace JsonFields;
    bool ok = ReadInt32(doc, "channel", c.channel, error) && ReadString(doc, "version", c.version, error) &&
              ReadString(doc, "gameParam", c.gameParam, error) &&
              ReadString(doc, "connectServer", c.connectServer, error) &&
              ReadString(doc, "updateUrl", c.updateUrl, error) && ReadBool(doc, "openLog", c.openLog, error) &&
              ReadString(doc, "adJustToken", c.adJustToken, error) &&
              ReadBool(doc, "isAdJustSandBox", c.isAdJustSandBox, error) &&
              ReadString(doc, "appsFlyerKey", c.appsFlyerKey, error) &&
              ReadString(doc, "appVersionUrl", c.appVersionUrl, error) &&
              ReadStringArray(doc, "updateUrls", c.updateUrls, error);
    if (!ok) return false;
    out = std::move(c);
    return true;
}

}  // namespace Tovela
