/*
 * Writes the files of a small sample project into a new or empty folder. The texts are string
 * constants, kFiles pairs them with relative paths, and Write walks that table once, creates the
 * folders it needs and hands back the paths it wrote. The texts depend on each other: the Lua
 * module loads the text asset that the table places in the "main" bundle, and in the loading
 * screen each "ref" has to match an "id" within the same JSON.
 */
#include "Starter.h"

#include <filesystem>
#include <fstream>

namespace Tovela::Pack {

namespace fs = std::filesystem;

namespace {

// The address uses port 8000, which is also the default in Serve, though Serve puts its own
// address into its copy. With "gameParam" set to "all" LocalConfig has nothing to warn about. The
// version is a dotted number, the only form of content version that Publish accepts.
constexpr const char* kConfig = R"({
  "channel": 10000,
  "version": "1.0.0",
  "gameParam": "all",
  "updateUrl": "http://127.0.0.1:8000",
  "updateUrls": [],
  "openLog": true
}
)";

// Every widget the loading screen drives, and nothing it would have to load: no logo and no
// background widget, so no picture has to ship with it. Only the panel's buttons take touches.
constexpr const char* kLoadingScreen = R"json({
  "format": 1,
  "root": {
    "name": "uiinit",
    "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
    "components": [
      {"type": "UIInitLoading", "fields": {
        "slider": {"ref": "slider"},
        "textSliderValueShow": {"ref": "progressText"},
        "status": {"ref": "statusText"},
        "waiting": {"ref": "waiting"},
        "tipsPanel": {"ref": "tips"},
        "panelTips": {"ref": "tipsText"},
        "confirm": {"ref": "confirm"},
        "BtnConfirmText": {"ref": "confirmText"},
        "cancel": {"ref": "cancel"},
        "startLanguage": {"ref": "language"}
      }},
      {"type": "StartLanguage", "id": "language", "fields": {"config": [
        "common_btn_confirm", 1, "OK",
        "common_net_error", 1, "Network error. Please check your connection and try again.",
        "updateTips", 1, "A new version of the app is available. Please update to keep playing.",
        "btn_confirm_update", 1, "Update",
        "init", 1, "Preparing the game files...",
        "update", 1, "Downloading the latest content..."
      ]}}
    ],
    "children": [
      {"name": "Slider",
       "transform": {"type": "RectTransform",
                     "fields": {"anchorMin": [0.1, 0.15], "anchorMax": [0.9, 0.15], "sizeDelta": [0, 40]}},
       "components": [{"type": "Slider", "id": "slider",
                       "fields": {"interactable": false, "minValue": 0, "maxValue": 1, "value": 0}}],
       "children": [
         {"name": "Label",
          "transform": {"type": "RectTransform",
                        "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "sizeDelta": [0, 48], "anchoredPosition": [0, 36]}},
          "components": [{"type": "Text", "id": "progressText", "fields": {"text": "", "fontSize": 32, "raycastTarget": false}}]}
       ]},
      {"name": "status",
       "transform": {"type": "RectTransform",
                     "fields": {"anchorMin": [0.1, 0.1], "anchorMax": [0.9, 0.1], "sizeDelta": [0, 48]}},
       "components": [{"type": "Text", "id": "statusText", "fields": {"text": "", "fontSize": 28, "raycastTarget": false}}]},
      {"name": "waiting", "id": "waiting",
       "transform": {"type": "RectTransform",
                     "fields": {"anchorMin": [0.5, 0.3], "anchorMax": [0.5, 0.3], "sizeDelta": [96, 96]}},
       "components": [{"type": "Image", "fields": {"color": [1, 1, 1, 0.8], "raycastTarget": false}}]},
      {"name": "tips", "id": "tips", "active": false,
       "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
       "components": [{"type": "Image", "fields": {"color": [0, 0, 0, 0.6]}}],
       "children": [
         {"name": "msg",
          "transform": {"type": "RectTransform",
                        "fields": {"anchorMin": [0.5, 0.55], "anchorMax": [0.5, 0.55], "sizeDelta": [800, 300]}},
          "components": [{"type": "Text", "id": "tipsText", "fields": {"text": "", "fontSize": 36, "raycastTarget": false}}]},
         {"name": "confirm",
          "transform": {"type": "RectTransform",
                        "fields": {"anchorMin": [0.5, 0.4], "anchorMax": [0.5, 0.4], "sizeDelta": [320, 110],
                                   "anchoredPosition": [180, 0]}},
          "components": [{"type": "Image", "id": "confirmImage", "fields": {"color": [0.2, 0.65, 0.3, 1]}},
                         {"type": "Button", "id": "confirm", "fields": {"targetGraphic": {"ref": "confirmImage"}}}],
          "children": [
            {"name": "caption",
             "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
             "components": [{"type": "Text", "id": "confirmText", "fields": {"text": "", "fontSize": 36, "raycastTarget": false}}]}
          ]},
         {"name": "cancel", "active": false,
          "transform": {"type": "RectTransform",
                        "fields": {"anchorMin": [0.5, 0.4], "anchorMax": [0.5, 0.4], "sizeDelta": [320, 110],
                                   "anchoredPosition": [-180, 0]}},
          "components": [{"type": "Image", "id": "cancelImage", "fields": {"color": [0.5, 0.5, 0.5, 1]}},
                         {"type": "Button", "id": "cancel", "fields": {"targetGraphic": {"ref": "cancelImage"}}}],
          "children": [
            {"name": "caption",
             "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
             "components": [{"type": "Text", "fields": {"text": "Cancel", "fontSize": 36, "raycastTarget": false}}]}
          ]}
       ]}
    ]
  }
}
)json";

// The raw string needs its own delimiter, because the first print call contains a closing
// parenthesis followed by a quote, which would end a plain raw string there. In closeLoadingScreen
// each lookup is tested before the next, so a missing object or component skips the step instead
// of raising an error. The gsub strips the newline at the end of hello.txt, as print adds one
// itself. It returns two values, but the concatenation keeps just the first, so the replacement
// count is not printed.
constexpr const char* kGameMain = R"lua(-- The main module. Once the content is current the client requires "Start.Lua.GameMain" and
-- calls GameMain.Start with the configuration's "gameParam"; GameMain.OnApplicationQuit runs
-- when the app closes.
GameMain = {}

local RM = Tovela.ResourcesManager.Instance

-- The launcher leaves its loading screen up when it hands over; the game closes it once it
-- shows something of its own (a restart of the content shows it again).
local function closeLoadingScreen()
    local launcher = Engine.GameObject.Find("GameLaunch")
    local launch = launcher and launcher:GetComponent("GameLaunch")
    if launch and launch.uiLoading then launch.uiLoading.gameObject:SetActive(false) end
end

function GameMain.Start(param)
    print("[GameMain] Start (" .. param .. ")")
    closeLoadingScreen()
    -- bundles/main/hello.txt is the text asset "hello" of the bundle "main".
    RM:GetTextSync("main", "hello", function(asset)
        print("[GameMain] " .. asset.text:gsub("%s+$", ""))
    end, "GameMain")
end

function GameMain.OnApplicationQuit()
    print("[GameMain] OnApplicationQuit")
end
)lua";

// Both pointers refer to string constants that live as long as the program. The text is written up
// to its terminating null, so it cannot hold binary data with zero bytes. The path is relative to
// the project folder.
struct StarterFile {
    const char* path;
    const char* text;
};

// Files are written and reported in this order. A new entry needs no other change, since Write
// creates the parent folders from the path. The place of GameMain.lua under lua/ mirrors the
// module name "Start.Lua.GameMain", so moving it means changing how it is required.
constexpr StarterFile kFiles[] = {
    {"config.json", kConfig},
    {"bundles/uiinit/bundle.json", "{}\n"},
    {"bundles/uiinit/uiinit.prefab.json", kLoadingScreen},
    {"bundles/main/bundle.json", "{}\n"},
    {"bundles/main/hello.txt", "Hello from the bundle \"main\".\n"},
    {"lua/Start/Lua/GameMain.lua", kGameMain},
};

}  // namespace

// Answers the relative paths in table order, or the first failure. Files written before a failure
// stay on disk, and the emptiness check then refuses the folder until it is cleared.
Result<std::vector<std::string>> Starter::Write(const std::string& dirText) {
    using R = Result<std::vector<std::string>>;
    fs::path dir(dirText);
    std::error_code ec;
    // A folder that does not exist is fine: it is created along with the first file's parent
    // below.
    if (fs::exists(dir, ec)) {
        // This test has to come before is_empty, which also answers true for a regular file of
        // size 0. Such a file would otherwise pass as an empty folder.
        if (!fs::is_directory(dir, ec)) return R::Fail(dirText + ": is a file; give a new folder or an empty one");
        if (!fs::is_empty(dir, ec)) return R::Fail(dirText + ": is not empty; give a new folder or an empty one");
    }
    std::vector<std::string> written;
    for (const auto& f : kFiles) {
        fs::path path = dir / f.path;
        // For "config.json" the parent is the project folder itself, for "bundles/main/hello.txt"
        // it is bundles/main. A folder that an earlier entry already made is no error, so files
        // can share one.
        fs::create_directories(path.parent_path(), ec);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << f.text;
        // Small texts may still sit in the stream's buffer. Closing writes them out and sets the
        // fail state if that does not work, so the check below must come after it.
        out.close();
        // One check covers both steps. A folder that could not be created leaves its reason in
        // `ec`, which is added to the message; a failed open or write shows in the stream state
        // and gives the path alone.
        if (ec || !out) return R::Fail(path.string() + ": cannot be written" + (ec ? ": " + ec.message() : ""));
        // The table's path is recorded, not the joined one, so the result does not repeat the
        // folder the caller passed in.
        written.push_back(f.path);
    }
    return written;
}

}  // namespace Tovela::Pack
