// The loading screen as the "uiinit" bundle carries it: a template document with every widget
// the launcher and the update drive, a string table in English and Portuguese, and the two
// pictures. Tests read it through the bundle reader exactly as the boot does.
#pragma once

#include <string>

#include "LaunchFixture.h"
#include "launch/LaunchTypes.h"
#include "launch/UIInitLoading.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/bundle/TemplateReader.h"

namespace Tovela::Test {

// A 2x2 PNG for "logo.png" and "bg.png".
inline std::string TinyPng() {
    static const unsigned char bytes[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00,
        0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x84, 0x41, 0x08, 0x0c, 0x01,
        0x45, 0xcc, 0x07, 0xf9, 0xca, 0x27, 0x19, 0xcf, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42,
        0x60, 0x82};
    // The length is passed because the array holds zero bytes: read as a C string it would end at
    // the ninth byte and keep eight.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Builds the document inside out: the tips children first, then the root's children, then the root
// with its two components. References go by id, and the id decides what a field receives: "slider"
// names the Slider component, while its object is "sliderGo". "waiting" and "tips" have no
// component, so their references name the objects themselves. A changed id has to be changed in
// the root's field list too.
inline std::string LoadingScreenJson() {
    // Formats one object. `fields` and `children` are pasted in as finished JSON and nothing is
    // escaped, so names and ids must not contain quotes or backslashes. The transform's id is the
    // object's id plus "T": "bgGo" gives "bgGoT".
    auto object = [](const char* name, const char* id, const char* component, const char* componentId,
                     const char* fields = "{}", const char* children = "[]") {
        // A null component gives an empty component list, and `componentId` is then not read, so
        // it may be null as well.
        std::string components = component ? std::string("[{\"type\":\"") + component + "\",\"id\":\"" + componentId +
                                                  "\",\"fields\":" + fields + "}]"
                                            : "[]";
        return std::string("{\"name\":\"") + name + "\",\"id\":\"" + id + "\",\"transform\":{\"id\":\"" + id +
               "T\",\"type\":\"RectTransform\"},\"components\":" + components + ",\"children\":" + children + "}";
    };
    // The `c_str()` of the temporary children string is valid here because the temporary lives
    // until the end of the full expression, after `object` has copied it into its result.
    std::string tips = "[" + object("msg", "msgGo", "Text", "tipsText") + "," +
                       object("confirm", "confirmGo", "Button", "confirm", "{}",
                              ("[" + object("caption", "captionGo", "Text", "confirmText") + "]").c_str()) +
                       "," + object("cancel", "cancelGo", "Button", "cancel") + "]";
    std::string children = "[" + object("bg", "bgGo", "RawImage", "bg") + "," + object("logo", "logoGo", "RawImage", "logo") +
                           "," +
                           object("Slider", "sliderGo", "Slider", "slider", "{}",
                                  ("[" + object("Label", "labelGo", "Text", "label") + "]").c_str()) +
                           "," + object("status", "statusGo", "Text", "status") + "," +
                           object("waiting", "waiting", nullptr, nullptr) + "," +
                           object("tips", "tips", nullptr, nullptr, "{}", tips.c_str()) + "]";
    // A flat list of records: key, number of texts, then that many texts, English first. With
    // language 2 "init" reads "Preparando recursos", while "english_only" has a single text and so
    // nothing for language 2. The count must match the texts that follow, or the next key would be
    // looked for in the wrong place.
    const char* table =
        R"(["common_btn_confirm", 2, "OK", "Confirmar",
            "common_net_error", 2, "Network error, please retry", "Erro de rede, tente novamente",
            "updateTips", 2, "A new version is available", "Nova versão disponível",
            "btn_confirm_update", 2, "Update", "Atualizar",
            "init", 2, "Preparing resources", "Preparando recursos",
            "update", 2, "Downloading", "Baixando",
            "english_only", 1, "Only English"])";
    // Both components sit on the root, and "startLanguage" refers to "lang", which comes later in
    // the same list. The table goes in unquoted as the value of "config", so it has to be valid
    // JSON itself.
    return std::string("{\"format\":1,\"root\":{\"name\":\"uiinit\",\"id\":\"root\",") +
           "\"transform\":{\"id\":\"rootT\",\"type\":\"RectTransform\"},\"components\":[" +
           R"({"type":"UIInitLoading","id":"ui","fields":{"slider":{"ref":"slider"},"tipsPanel":{"ref":"tips"},)" +
           R"("panelTips":{"ref":"tipsText"},"confirm":{"ref":"confirm"},"cancel":{"ref":"cancel"},)" +
           R"("BtnConfirmText":{"ref":"confirmText"},"textSliderValueShow":{"ref":"label"},)" +
           R"("startLanguage":{"ref":"lang"},"waiting":{"ref":"waiting"},"status":{"ref":"status"},)" +
           R"("logo":{"ref":"logo"},"bg":{"ref":"bg"}}},)" + R"({"type":"StartLanguage","id":"lang","fields":{"config":)" +
           table + "}}],\"children\":" + children + "}}";
}

// Writes the "uiinit" bundle (and the two pictures) into `dir`.
inline void WriteLoadingScreenBundle(const std::string& dir) {
    // Each helper registers the types itself, so a test can call either one first.
    RegisterLaunchTypes();
    Engine::BundleWriter writer("uiinit");
    std::string json = LoadingScreenJson();
    writer.AddAsset("uiinit", Engine::AssetKind::GameObject, std::vector<uint8_t>(json.begin(), json.end()));
    std::string error;
    // A failed assertion returns from this helper alone: the pictures are then not written and the
    // calling test carries on.
    ASSERT_TRUE(writer.WriteToFile(dir + "/uiinit", &error)) << error;
    WriteBytes(dir + "/logo.png", TinyPng());
    WriteBytes(dir + "/bg.png", TinyPng());
}

// The loading screen instantiated in the active scene, without the launcher.
inline UIInitLoading* InstantiateLoadingScreen() {
    RegisterLaunchTypes();
    std::string error;
    // The document names its components by type, which is why the registration comes first. No
    // bundle is involved here, so a test gets the screen without writing files for it.
    auto trees = Engine::TemplateReader::Read(LoadingScreenJson(), "uiinit", nullptr, &error);
    // `ASSERT_EQ` needs a function returning void, so a bad document is reported here and answered
    // with null on the next line. Callers should check for it.
    EXPECT_EQ(trees.size(), 1u) << error;
    if (trees.empty()) return nullptr;
    // The templates are released when this function returns. The pointer handed out belongs to the
    // instance in the scene.
    auto* screen = Engine::Object::Instantiate(trees[0].get());
    return screen->GetComponent<UIInitLoading>();
}

}  // namespace Tovela::Test
