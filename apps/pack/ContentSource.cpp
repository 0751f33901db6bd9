/*
 * Turns a content source tree into a `ContentPlan`, or into a list of faults. `Scan` drives it: it
 * walks the tree, reads the launch configuration, finds the bundles and their settings, gives each
 * file to a bundle or a loose-file list, and then runs the checks that need the whole picture,
 * such as references between bundles and output paths. The helpers share no state but the
 * `Diagnostics` passed through them. Faults are added there and the scan goes on where it can, so
 * one run can show many; once the tree is walked, errors withhold the plan only at the very end.
 */
#include "ContentSource.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "AnimationAssets.h"
#include "LuaRequires.h"
#include "launch/AppConfig.h"
#include "launch/VersionNumber.h"
#include "util/ContentPath.h"
#include "util/JsonFields.h"

namespace Tovela::Pack {

namespace fs = std::filesystem;
using Engine::AssetKind;
using Engine::BundleAssetInfo;

namespace {

// The largest size that fits 32 bits, one byte less than 4 GiB. `Scan` refuses a larger file.
constexpr uint64_t kLargestListedFile = 0xFFFFFFFFull;
// Ends the atlas asset's name; the name of its page is that name plus ".png".
constexpr const char* kAtlasSuffix = ".spriteatlas";

// `rel` serves for matching, sorting and messages, `abs` for opening the file.
struct SourceFile {
    std::string rel;  // relative to the source root, "/" separators
    std::string abs;
    uint64_t size = 0;
};

// One asset reference found in a template. References are collected while files are read and
// resolved near the end of `Scan`, when the assets of all bundles are known. Without a `kind`, an
// asset of that name of any kind will do.
struct AssetRef {
    std::string file;  // the template that holds it, for messages
    std::string ownBundle;
    std::string bundle;  // empty: the template's own bundle
    std::string asset;
    std::optional<AssetKind> kind;
};

// Changes only A to Z, so the bytes of other UTF-8 characters stay as they are and the result does
// not depend on the locale. Names that differ in the case of other letters, such as "Ä" and "ä",
// stay apart.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many bytes follow: 0x41 none, 0xC3 one, 0xE2 two, 0xF0 three. A
        // byte such as 0x80, which can only continue a character, gives -1 and fails.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // The character's last byte must lie inside the string. A 0xC3 at index 4 of 5 bytes needs
        // a byte at index 5, so the cut-off name is refused before the loop below could read past
        // its end.
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// Why a file or folder name cannot travel to the client, or "" when it can.
std::string NameProblem(const std::string& name) {
    if (!ValidUtf8(name)) return "its name is not UTF-8";
    // Also used on whole folder paths and on sprite names from bundle.json, so a "/" is left for
    // the caller to judge. Bytes from 0x80 up pass, being parts of UTF-8 characters by now.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return "its name holds a control character (a line break cannot stand in versions.csv)";
        if (c == '\\') return "its name holds a backslash";
    }
    return "";
}

std::optional<std::string> ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives "" for a path without a slash, which is what ends the climb through parent folders in
// `Scan`.
std::string DirOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Expects a lowered path, so that "Hero.PNG" counts as a picture too.
bool IsPicture(const std::string& lower) {
    return EndsWith(lower, ".png") || EndsWith(lower, ".jpg") || EndsWith(lower, ".jpeg");
}

bool IsSound(const std::string& lower) {
    // MP3 is taken as a sound so that the check names the problem (the client plays WAV, Ogg
    // Vorbis and FLAC) instead of packing it silently as a text asset.
    return EndsWith(lower, ".wav") || EndsWith(lower, ".ogg") || EndsWith(lower, ".flac") || EndsWith(lower, ".mp3");
}

// Lists every file of the tree. Hidden entries and ".meta" files are left out; links are
// followed only to files inside the tree.
std::vector<SourceFile> Walk(const fs::path& root, Diagnostics& d) {
    std::vector<SourceFile> files;
    std::error_code ec;
    // Link targets are resolved before they are compared, so the root must be as well: it may
    // itself be given through a link or with ".." in it.
    fs::path canonicalRoot = fs::canonical(root, ec);
    // Without the option to follow links the iterator does not go into linked folders, so a link
    // back to a parent cannot make the walk run in circles.
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end;
    if (ec) {
        d.Error(root.string(), "cannot be read: " + ec.message());
        return files;
    }
    for (; it != end; it.increment(ec)) {
        if (ec) {
            d.Error(root.string(), "cannot be listed: " + ec.message());
            break;
        }
        const fs::path& p = it->path();
        std::string name = p.filename().string();
        std::string rel = p.lexically_relative(root).generic_string();
        if (name.empty() || name[0] == '.' || EndsWith(name, ".meta")) {
            // Leaving out the folder's own entry is not enough: without this call the walk would
            // still go into a folder such as ".git" and list the files below it.
            if (it->is_directory(ec) && !it->is_symlink(ec)) it.disable_recursion_pending();
            continue;
        }
        if (std::string why = NameProblem(name); !why.empty()) {
            d.Error(rel, why);
            // One fault for a folder stands for everything below it, whose paths would all hold
            // the same bad name. For a plain file the call changes nothing.
            it.disable_recursion_pending();
            continue;
        }
        fs::file_status link = it->symlink_status(ec);
        if (fs::is_symlink(link)) {
            fs::path target = fs::weakly_canonical(p, ec);
            // Compares path components, not characters: for the root /src, the target /src2/a
            // differs at "src2", where a test of the text prefix would accept it. The target lies
            // inside when the comparison has used up every component of the root.
            auto [rootEnd, _] = std::mismatch(canonicalRoot.begin(), canonicalRoot.end(), target.begin(), target.end());
            if (ec || rootEnd != canonicalRoot.end()) {
                d.Error(rel, "is a link that leads outside the source tree");
                continue;
            }
            if (fs::is_directory(target, ec)) {
                d.Error(rel, "is a link to a folder; links to folders are not followed");
                continue;
            }
        }
        // Folders get no entry of their own; the iterator goes into them next.
        if (it->is_directory(ec)) continue;
        if (!it->is_regular_file(ec)) {
            d.Error(rel, "is not a regular file");
            continue;
        }
        uint64_t size = static_cast<uint64_t>(it->file_size(ec));
        files.push_back({rel, p.string(), size});
    }
    // The order in which a folder is listed depends on the file system. Sorting gives assets,
    // messages and atlas pictures the same order on every machine.
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.rel < b.rel; });
    return files;
}

// One sprite cut from a larger picture. Without a `pixelsPerUnit` of its own it takes the bundle's
// when `Scan` makes the asset.
struct SpriteCut {
    std::string name;
    Engine::Rect rect;
    Engine::Vector2 pivot{0.5f, 0.5f};
    Engine::Vector4 border{};
    std::optional<float> pixelsPerUnit;
};

// The defaults hold for a folder listed without settings. An unset `pixelsPerUnit` falls back to
// the bundle's value when the atlas is planned.
struct AtlasSettings {
    int padding = 2;
    int maxSize = 2048;
    std::optional<float> pixelsPerUnit;
};

// What one bundle.json says. The keys of `kinds` and `sheets` and the names in `streaming` are
// file paths relative to the bundle folder and must match in letter case too, while dependencies
// are lowered as bundle names are.
struct BundleSettings {
    std::vector<std::string> dependencies;
    std::map<std::string, AtlasSettings> atlases;  // by folder, relative to the bundle folder
    bool picturesAsSprites = false;
    float pixelsPerUnit = 100;
    std::map<std::string, AssetKind> kinds;
    std::map<std::string, std::vector<SpriteCut>> sheets;
    std::set<std::string> streaming;  // sounds decoded as they play
};

// Accepts a list of exactly `n` numbers. On false, `out` may already be partly overwritten, so its
// content counts only after true.
bool Floats(const rapidjson::Value& v, unsigned n, float* out) {
    if (!v.IsArray() || v.Size() != n) return false;
    for (unsigned i = 0; i < n; ++i) {
        if (!v[i].IsNumber()) return false;
        out[i] = static_cast<float>(v[i].GetDouble());
    }
    return true;
}

// Goes on after a faulty setting so that one run reports the others too, then gives nullopt if
// there was any fault. A bundle thus has either all of its settings or none.
std::optional<BundleSettings> ReadSettings(const SourceFile& file, Diagnostics& d) {
    auto text = ReadText(file.abs);
    if (!text) {
        d.Error(file.rel, "cannot be read");
        return std::nullopt;
    }
    rapidjson::Document doc;
    // The iterative parser keeps its state on the heap, so deeply nested input does not use up the
    // call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text->data(), text->size());
    if (doc.HasParseError() || !doc.IsObject()) {
        d.Error(file.rel, doc.HasParseError() ? "is " + JsonFields::ParseErrorText(*text, doc) : "is not a JSON object");
        return std::nullopt;
    }
    BundleSettings s;
    bool ok = true;
    // Marks the settings as unusable without leaving the loop; what is stored after a fault is
    // thrown away at the end.
    auto bad = [&](const std::string& why) {
        d.Error(file.rel, why);
        ok = false;
    };
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m) {
        std::string key = m->name.GetString();
        const auto& v = m->value;
        if (key == "dependencies") {
            if (!v.IsArray()) {
                bad("\"dependencies\" is not a list of bundle names");
                continue;
            }
            for (const auto& dep : v.GetArray()) {
                if (!dep.IsString()) bad("\"dependencies\" is not a list of bundle names");
                else s.dependencies.push_back(Lower(dep.GetString()));
            }
        } else if (key == "pictures") {
            std::string kind = v.IsString() ? v.GetString() : "";
            if (kind != "texture" && kind != "sprite") bad("\"pictures\" is neither \"texture\" nor \"sprite\"");
            s.picturesAsSprites = kind == "sprite";
        } else if (key == "pixelsPerUnit") {
            if (!v.IsNumber() || !(v.GetDouble() > 0)) bad("\"pixelsPerUnit\" is not a number above 0");
            else s.pixelsPerUnit = static_cast<float>(v.GetDouble());
        } else if (key == "kinds") {
            if (!v.IsObject()) {
                bad("\"kinds\" is not an object of file to kind");
                continue;
            }
            for (auto k = v.MemberBegin(); k != v.MemberEnd(); ++k) {
                std::optional<AssetKind> kind;
                if (k->value.IsString()) kind = Engine::ParseAssetKind(k->value.GetString());
                // These two kinds are refused even where their names can be parsed. An atlas asset
                // is made from "atlases", so no source file may claim to be one.
                if (!kind || *kind == AssetKind::AssetBundleManifest || *kind == AssetKind::SpriteAtlas)
                    bad(std::string("kind of \"") + k->name.GetString() + "\" is not text, texture, sprite, audio, template, scene, clip, controller, skeleton, particles, material or shader");
                else s.kinds[k->name.GetString()] = *kind;
            }
        } else if (key == "streaming") {
            if (!v.IsArray()) {
                bad("\"streaming\" is not a list of sound files");
                continue;
            }
            for (const auto& f : v.GetArray()) {
                if (!f.IsString()) bad("\"streaming\" is not a list of sound files");
                else s.streaming.insert(f.GetString());
            }
        } else if (key == "atlases") {
            // ["icons"], or {"icons": {"padding": 2, "maxSize": 2048, "pixelsPerUnit": 100}}.
            if (!v.IsArray() && !v.IsObject()) {
                bad("\"atlases\" is not a list of folders or an object of folder to settings");
                continue;
            }
            // Takes one folder in either notation; `options` is null for the list form, which
            // leaves the defaults. Trailing slashes are cut first, so "icons/" and "icons" are one
            // folder, while "/" becomes empty and is refused.
            auto add = [&](std::string folder, const rapidjson::Value* options) {
                while (!folder.empty() && folder.back() == '/') folder.pop_back();
                std::string where = "atlas folder \"" + folder + "\"";
                // The folder is later matched as a text prefix of the listed paths, where a step
                // such as ".." would match no file. "../icons", "a/../b" and "./icons" are refused
                // here.
                bool dotted = folder == ".." || folder.rfind("../", 0) == 0 || folder.find("/../") != std::string::npos ||
                              EndsWith(folder, "/..") || folder == "." || folder.find("./") != std::string::npos;
                if (folder.empty() || folder[0] == '/' || dotted || !NameProblem(folder).empty()) {
                    bad(where + " is not a folder path inside the bundle");
                    return;
                }
                AtlasSettings a;
                if (options) {
                    if (!options->IsObject()) {
                        bad(where + ": its settings are not an object");
                        return;
                    }
                    for (auto o = options->MemberBegin(); o != options->MemberEnd(); ++o) {
                        std::string name = o->name.GetString();
                        const auto& ov = o->value;
                        // A value of the wrong type or out of range fails the three tests and
                        // falls to the last two branches, which tell a known name with a bad value
                        // from an unknown name: "padding": 65 is out of range, "pad": 2 is no
                        // setting.
                        if (name == "padding" && ov.IsInt() && ov.GetInt() >= 0 && ov.GetInt() <= 64) a.padding = ov.GetInt();
                        else if (name == "maxSize" && ov.IsInt() && ov.GetInt() >= 1 && ov.GetInt() <= 8192) a.maxSize = ov.GetInt();
                        else if (name == "pixelsPerUnit" && ov.IsNumber() && ov.GetDouble() > 0)
                            a.pixelsPerUnit = static_cast<float>(ov.GetDouble());
                        else if (name == "padding" || name == "maxSize" || name == "pixelsPerUnit")
                            bad(where + ": \"" + name + "\" is out of range (padding 0 to 64, maxSize 1 to 8192, pixelsPerUnit above 0)");
                        else bad(where + ": \"" + name + "\" is not an atlas setting (padding, maxSize, pixelsPerUnit)");
                    }
                }
                // Refuses the same folder twice and one folder inside another, in whichever order
                // they come: "icons" and "icons/small" overlap. The added "/" keeps "icons" and
                // "icons2" apart. A picture therefore lies in at most one atlas folder, which
                // `Scan` relies on.
                for (const auto& [other, _] : s.atlases)
                    if (other == folder || folder.rfind(other + "/", 0) == 0 || other.rfind(folder + "/", 0) == 0) {
                        bad(where + " overlaps atlas folder \"" + other + "\"");
                        return;
                    }
                s.atlases[folder] = a;
            };
            if (v.IsArray()) {
                for (const auto& f : v.GetArray()) {
                    if (!f.IsString()) bad("\"atlases\" is not a list of folders or an object of folder to settings");
                    else add(f.GetString(), nullptr);
                }
            } else {
                for (auto f = v.MemberBegin(); f != v.MemberEnd(); ++f) add(f->name.GetString(), &f->value);
            }
        } else if (key == "sprites") {
            if (!v.IsObject()) {
                bad("\"sprites\" is not an object of picture to sprites");
                continue;
            }
            for (auto sheet = v.MemberBegin(); sheet != v.MemberEnd(); ++sheet) {
                std::string picture = sheet->name.GetString();
                if (!sheet->value.IsObject()) {
                    bad("sprites of \"" + picture + "\" are not an object of name to rectangle");
                    continue;
                }
                for (auto cut = sheet->value.MemberBegin(); cut != sheet->value.MemberEnd(); ++cut) {
                    SpriteCut c;
                    c.name = cut->name.GetString();
                    float f[4];
                    const auto& cv = cut->value;
                    std::string where = "sprite \"" + c.name + "\" of \"" + picture + "\"";
                    // The name is joined to the picture's folder to make the asset name, so a "/"
                    // in it would put the sprite in another folder.
                    if (c.name.empty() || c.name.find('/') != std::string::npos || !NameProblem(c.name).empty()) {
                        bad(where + " has a name that cannot be an asset name");
                        continue;
                    }
                    // A cut is either the bare rectangle, as in [0, 0, 64, 64], or an object that
                    // holds it as "rect" beside the other fields. An object without "rect" is
                    // itself tested as the rectangle and fails there.
                    const rapidjson::Value* rect = cv.IsObject() && cv.HasMember("rect") ? &cv["rect"] : &cv;
                    if (!Floats(*rect, 4, f) || f[2] <= 0 || f[3] <= 0) {
                        bad(where + ": the rectangle is not [x, y, width, height] with a size above 0");
                        continue;
                    }
                    // `f` is filled again for the pivot and the border below, so the rectangle
                    // must be taken out of it first.
                    c.rect = Engine::Rect(f[0], f[1], f[2], f[3]);
                    if (cv.IsObject()) {
                        if (cv.HasMember("pivot")) {
                            if (Floats(cv["pivot"], 2, f)) c.pivot = {f[0], f[1]};
                            else bad(where + ": pivot is not two numbers");
                        }
                        if (cv.HasMember("border")) {
                            if (Floats(cv["border"], 4, f)) c.border = {f[0], f[1], f[2], f[3]};
                            else bad(where + ": border is not four numbers");
                        }
                        if (cv.HasMember("pixelsPerUnit")) {
                            if (cv["pixelsPerUnit"].IsNumber() && cv["pixelsPerUnit"].GetDouble() > 0)
                                c.pixelsPerUnit = static_cast<float>(cv["pixelsPerUnit"].GetDouble());
                            else bad(where + ": pixelsPerUnit is not a number above 0");
                        }
                    }
                    s.sheets[picture].push_back(c);
                }
            }
        } else {
            bad("\"" + key + "\" is not a bundle setting (dependencies, pictures, pixelsPerUnit, kinds, streaming, sprites, atlases)");
        }
    }
    if (!ok) return std::nullopt;
    return s;
}

// Reads a template or scene far enough to know its asset references; the component types are
// the client's and are checked when the client reads it.
bool ReadTemplateRefs(const SourceFile& file, const std::string& bundle, std::vector<AssetRef>& refs, Diagnostics& d) {
    auto text = ReadText(file.abs);
    if (!text) {
        d.Error(file.rel, "cannot be read");
        return false;
    }
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text->data(), text->size());
    if (doc.HasParseError()) {
        d.Error(file.rel, "is " + JsonFields::ParseErrorText(*text, doc));
        return false;
    }
    // `HasMember` comes before each `doc["format"]`, since RapidJSON's `operator[]` asserts on a
    // member that is not there.
    if (!doc.IsObject() || !doc.HasMember("format") || !doc["format"].IsInt() || doc["format"].GetInt() != 1) {
        d.Error(file.rel, "is not a template document (an object with \"format\": 1)");
        return false;
    }
    if (!doc.HasMember("root") && !doc.HasMember("roots")) {
        d.Error(file.rel, "holds no objects (\"root\" or \"roots\")");
        return false;
    }
    bool ok = true;
    // An explicit stack walks the document to any depth without recursion. Its pointers lead into
    // `doc`, which must not change while the walk runs.
    std::vector<const rapidjson::Value*> stack{&doc};
    while (!stack.empty()) {
        const rapidjson::Value* v = stack.back();
        stack.pop_back();
        if (v->IsArray()) {
            for (const auto& e : v->GetArray()) stack.push_back(&e);
        } else if (v->IsObject()) {
            // An object with a text "asset" counts as a reference wherever it stands, since the
            // fields of the component types are not known here. Its members are still searched
            // below, so a reference inside another one is found too.
            if (v->HasMember("asset") && (*v)["asset"].IsString()) {
                AssetRef r{file.rel, bundle, "", (*v)["asset"].GetString(), std::nullopt};
                if (v->HasMember("bundle") && (*v)["bundle"].IsString()) r.bundle = (*v)["bundle"].GetString();
                if (v->HasMember("kind")) {
                    if ((*v)["kind"].IsString()) r.kind = Engine::ParseAssetKind((*v)["kind"].GetString());
                    // A reference without "kind" is allowed and leaves the search open; only a
                    // kind that is given but not recognised is a fault. The reference is kept even
                    // then, so a missing asset is reported as well.
                    if (!r.kind) {
                        d.Error(file.rel, "asset \"" + r.asset + "\" has no known kind");
                        ok = false;
                    }
                }
                refs.push_back(std::move(r));
            }
            for (auto m = v->MemberBegin(); m != v->MemberEnd(); ++m) stack.push_back(&m->value);
        }
    }
    return ok;
}

// `version` goes in as the version asked for and comes out as the one to build: with none asked
// for, it is taken from the configuration. The returned text is made from the parsed document and
// not from `AppConfig`, so a key the client does not read brings a warning but is still written.
std::optional<std::string> ReadConfig(const std::string& path, const std::string& shown, std::string& version,
                                      bool versionGiven, const std::optional<std::string>& gameParam, Diagnostics& d) {
    auto text = ReadText(path);
    if (!text) {
        d.Error(shown, "is missing or cannot be read (every package carries a launch configuration)");
        return std::nullopt;
    }
    auto read = AppConfig::FromJson(*text);
    if (!read) {
        d.Error(shown, read.error());
        return std::nullopt;
    }
    AppConfig config = std::move(read).value();
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text->data(), text->size());
    static const std::set<std::string> known{"channel", "version", "gameParam", "connectServer",
                                             "updateUrl", "openLog", "adJustToken", "isAdJustSandBox",
                                             "appsFlyerKey", "appVersionUrl", "updateUrls"};
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m)
        if (!known.count(m->name.GetString()))
            d.Warning(shown, std::string("key \"") + m->name.GetString() + "\" is not read by the client");
    // Without "updateUrls" the client uses its built-in domain list and never reads "updateUrl";
    // a configuration that names one server almost always meant that server.
    if (!config.updateUrl.empty() && !doc.HasMember("updateUrls"))
        d.Warning(shown, "\"updateUrl\" is set but \"updateUrls\" is absent, so the client ignores \"" + config.updateUrl +
                             "\" and asks its built-in update domains; add \"updateUrls\": [] to use \"updateUrl\", or "
                             "list the servers in \"updateUrls\"");
    // A configuration without a version agrees with whatever was asked for. Asking for "1.2.0"
    // when the file says "1.1.0" is an error, and neither of them wins.
    if (!versionGiven) {
        version = config.version;
    } else if (!config.version.empty() && config.version != version) {
        d.Error(shown, "says version \"" + config.version + "\" but the build was asked for \"" + version + "\"");
        return std::nullopt;
    }
    if (!VersionNumber::Parse(version)) {
        d.Error(shown, version.empty() ? "has no \"version\" and none was given with --version"
                                       : "content version \"" + version + "\" is not two to four dot-separated numbers");
        return std::nullopt;
    }
    rapidjson::Value v;
    // The text is copied into the document's allocator and so does not depend on `version`.
    // Assigning or adding the value moves it into the document and leaves `v` null, so `v` serves
    // for one of the two branches only.
    v.SetString(version.c_str(), static_cast<rapidjson::SizeType>(version.size()), doc.GetAllocator());
    if (doc.HasMember("version")) doc["version"] = v;
    else doc.AddMember("version", v, doc.GetAllocator());
    if (gameParam) {
        // `AddMember` does not look for a member of the same name. Without the removal the object
        // would hold "gameParam" twice; with no such member the removal does nothing.
        doc.RemoveMember("gameParam");
        doc.AddMember("gameParam", rapidjson::Value(gameParam->c_str(), doc.GetAllocator()), doc.GetAllocator());
    }
    rapidjson::StringBuffer out;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(out);
    w.SetIndent(' ', 2);
    doc.Accept(w);
    return std::string(out.GetString(), out.GetSize()) + "\n";
}

// Names both the bundle and the template in it. It is lower case because the bundle map is keyed
// by lowered names.
constexpr const char* kLoadingScreen = "uiinit";
constexpr const char* kWhereShown = "docs/getting-started.md shows a minimal one, and `tovela-pack init` writes one";

// A template document's first root object, or null.
const rapidjson::Value* FirstRoot(const rapidjson::Document& doc) {
    // "root" wins when both are present, and of "roots" only the first counts. The pointer leads
    // into `doc` and is good only as long as the document lives.
    if (doc.HasMember("root") && doc["root"].IsObject()) return &doc["root"];
    if (doc.HasMember("roots") && doc["roots"].IsArray() && !doc["roots"].Empty() && doc["roots"][0].IsObject())
        return &doc["roots"][0];
    return nullptr;
}

// The client puts up the loading screen before anything else, from the bundle "uiinit" and the
// template of the same name in it; without it the boot stops at its first step.
void CheckLoadingScreen(const std::map<std::string, PlannedBundle>& bundles, const ContentPlan& plan, Diagnostics& d) {
    // Goes from the bundle to its template, to the component and then to the pictures, and stops
    // where one of the first three is missing, since the later steps need it. Those three are
    // errors and withhold the plan; a missing picture only warns.
    auto it = bundles.find(kLoadingScreen);
    if (it == bundles.end() || it->second.lua) {
        d.Error("bundles/uiinit", std::string("is missing: every package needs the bundle \"uiinit\" holding the loading "
                                              "screen template \"uiinit\" (bundles/uiinit/uiinit.prefab.json), which "
                                              "the client shows first and cannot start without; ") + kWhereShown);
        return;
    }
    const PlannedBundle& b = it->second;
    Engine::BundleIndex index;
    for (const auto& a : b.assets) index.Add(a);
    const BundleAssetInfo* asset = index.Find(kLoadingScreen, AssetKind::GameObject);
    if (!asset) {
        d.Error(b.sourceDir, std::string("holds no template \"uiinit\" (uiinit.prefab.json): the client instantiates "
                                         "the loading screen from it; ") + kWhereShown);
        return;
    }
    // `at` finds its key here: `Scan` records a source file under the same entry name for each
    // template it adds to a bundle.
    const std::string& source = b.entries.at(asset->entry);
    std::string shown = b.sourceDir + source.substr(source.find_last_of('/'));
    auto text = ReadText(source);
    rapidjson::Document doc;
    if (text) doc.Parse<rapidjson::kParseIterativeFlag>(text->data(), text->size());
    if (!text || doc.HasParseError() || !doc.IsObject()) return;  // reported with the template's own checks
    const rapidjson::Value* root = FirstRoot(doc);
    const rapidjson::Value* loading = nullptr;
    // Only the root object's own components are looked at, not those of objects below it. Should
    // several match, the last one is used.
    if (root && root->HasMember("components") && (*root)["components"].IsArray())
        for (const auto& c : (*root)["components"].GetArray())
            if (c.IsObject() && c.HasMember("type") && c["type"].IsString() && std::string(c["type"].GetString()) == "UIInitLoading")
                loading = &c;
    if (!loading) {
        d.Error(shown, std::string("its root object has no \"UIInitLoading\" component, which drives the loading "
                                   "screen; ") + kWhereShown);
        return;
    }
    // The logo and the background are pictures the loading screen reads by file name from the
    // installed content, else the package: a widget whose picture ships nowhere stays hidden.
    const rapidjson::Value* fields = loading->HasMember("fields") && (*loading)["fields"].IsObject() ? &(*loading)["fields"] : nullptr;
    // `widget` is the field that calls for the picture, and `nameField` is the field that may
    // replace `defaultName`.
    struct Picture {
        const char* widget;
        const char* nameField;
        const char* defaultName;
    };
    for (const Picture& p : {Picture{"logo", "logoName", "logo.png"}, Picture{"bg", "bgName", "bg.png"}}) {
        // A widget that is absent or null needs no picture. A component without "fields" therefore
        // passes with nothing to check.
        if (!fields || !fields->HasMember(p.widget) || (*fields)[p.widget].IsNull()) continue;
        std::string name = p.defaultName;
        if (fields->HasMember(p.nameField) && (*fields)[p.nameField].IsString()) name = (*fields)[p.nameField].GetString();
        // The name must equal a path below files/ or package/ in full and in letter case: the
        // picture "logo.png" is not found as "ui/logo.png" or "Logo.png".
        auto shipped = [&](const std::vector<PlannedFile>& list) {
            return std::any_of(list.begin(), list.end(), [&](const PlannedFile& f) { return f.path == name; });
        };
        if (!shipped(plan.files) && !shipped(plan.packageOnly))
            d.Warning(shown, std::string("the loading screen's \"") + p.widget + "\" shows the picture \"" + name + "\" (" +
                                 p.nameField + "), which is neither files/" + name + " nor package/" + name +
                                 ": it stays hidden and the client logs an error; ship the picture or leave the \"" +
                                 p.widget + "\" widget out");
    }
}

// The boot always starts the module "Start.Lua.GameMain".
void CheckEntryModule(const std::set<std::string>& modules, Diagnostics& d) {
    // The set holds lowered module paths with "/" and without the extension, so
    // lua/Start/Lua/GameMain.lua stands in it as "start/lua/gamemain". Its absence only warns, and
    // the plan is still made.
    if (modules.count("start/lua/gamemain")) return;
    d.Warning("lua/Start/Lua/GameMain.lua",
              "is missing: the client always starts the module \"Start.Lua.GameMain\" and calls GameMain.Start; "
              "without it the package stops after the loading screen (see \"The GameMain contract\" in "
              "docs/scripting.md)");
}

// Modules that other searchers than the program's loader serve.
bool ServedElsewhere(const std::string& lower) {
    // These match as whole names: "table" is served, "table.extra" is not. The two names tested
    // below match by their first part, so "socket.http" is served as well.
    static const std::set<std::string> builtin{"pb",     "rapidjson", "libpdebug", "_g",    "package", "coroutine",
                                               "table",  "io",        "os",        "string", "math",   "utf8",
                                               "debug"};
    auto top = lower.substr(0, lower.find('.'));
    return builtin.count(lower) || top == "socket" || top == "enginelua";
}

// Needs the complete module set, so it runs after all files are read; a script may require one
// that comes later in the tree. `calls` pairs each require with the script it stands in.
void CheckRequires(const std::vector<std::pair<std::string, LiteralRequire>>& calls, const std::set<std::string>& modules,
                   Diagnostics& d) {
    for (const auto& [script, call] : calls) {
        std::string path = call.name;
        // Brings the name into the form of the module set: "Start.Lua.GameMain" becomes
        // "Start/Lua/GameMain", which is lowered for the search and kept as it is for the message.
        // `ServedElsewhere` gets the dotted name instead, because it splits at the dot.
        std::replace(path.begin(), path.end(), '.', '/');
        std::string lower = Lower(path);
        if (modules.count(lower) || ServedElsewhere(Lower(call.name))) continue;
        d.Warning(script + ":" + std::to_string(call.line),
                  "requires \"" + call.name + "\", which no script of this package provides (no lua/" + path +
                      ".lua); it fails unless a later download brings it");
    }
}

}  // namespace

// The steps build on each other: bundles must be known before files can be given to them, all
// assets before references are resolved, and all outputs before their paths are compared. `d` is
// shared with the caller, and errors already in it on entry also withhold the plan.
std::optional<ContentPlan> ContentSource::Scan(const std::string& rootText, const Options& options, Diagnostics& d) {
    fs::path root(rootText);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        d.Error(rootText, "is not a folder");
        return std::nullopt;
    }
    std::vector<SourceFile> files = Walk(root, d);

    ContentPlan plan;
    plan.sourceRoot = rootText;
    // Empty when no version was asked for; `ReadConfig` then fills it from the configuration.
    plan.version = options.version;
    plan.configSource = options.configPath.empty() ? (root / "config.json").string() : options.configPath;
    std::string configShown = options.configPath.empty() ? "config.json" : options.configPath;
    // On failure the text stays empty and the scan goes on to find other faults. The error left in
    // `d` withholds the plan at the end.
    if (auto config = ReadConfig(plan.configSource, configShown, plan.version, !options.version.empty(), options.gameParam, d))
        plan.configText = *config;

    // Bundles are the folders below bundles/ that hold a bundle.json; a file belongs to the
    // deepest of them above it.
    std::set<std::string> bundleDirs;
    // This needs a pass of its own: bundles/fx/a.png sorts before bundles/fx/bundle.json, so in a
    // single pass it would come up before its bundle was known.
    for (const auto& f : files)
        if (f.rel.rfind("bundles/", 0) == 0 && fs::path(f.rel).filename() == "bundle.json")
            bundleDirs.insert(DirOf(f.rel));
    std::map<std::string, PlannedBundle> bundles;
    std::map<std::string, BundleSettings> settings;
    std::map<std::string, std::string> bundleOfDir;
    for (const auto& dir : bundleDirs) {
        std::string treePath = dir.substr(std::string("bundles/").size());
        if (dir == "bundles") {
            d.Error("bundles/bundle.json", "a bundle needs a folder of its own below bundles/");
            continue;
        }
        std::string name = Lower(treePath);
        auto [it, fresh] = bundles.try_emplace(name);
        // Bundle names are lowered, so bundles/FX and bundles/fx both give "fx". The second folder
        // gets no entry in `bundleOfDir`, so its files do not slip into the first one's bundle.
        if (!fresh) {
            d.Error(dir, "gives the bundle name \"" + name + "\" that " + it->second.sourceDir + " gives too");
            continue;
        }
        it->second.name = name;
        it->second.sourceDir = dir;
        bundleOfDir[dir] = name;
        // The search cannot fail, since `dir` was taken from the path of just such a file in this
        // list; `found` is therefore used without a test.
        auto found = std::find_if(files.begin(), files.end(), [&](const SourceFile& f) { return f.rel == dir + "/bundle.json"; });
        // With faulty settings the bundle stays in the map but has no entry in `settings`. Its
        // files still find their bundle and are not reported as belonging to none.
        if (auto s = ReadSettings(*found, d)) {
            for (const auto& [folder, a] : s->atlases) {
                PlannedAtlas atlas;
                atlas.folder = dir + "/" + folder;
                // For the bundle folder bundles/UI and the atlas folder "icons" this gives
                // "assets/UI/icons.spriteatlas", and the page adds ".png" to it. The letter case
                // of the tree is kept, unlike in the bundle name "ui".
                atlas.asset = "assets/" + treePath + "/" + folder + kAtlasSuffix;
                atlas.page = atlas.asset + ".png";
                atlas.padding = a.padding;
                atlas.maxSize = a.maxSize;
                atlas.pixelsPerUnit = a.pixelsPerUnit.value_or(s->pixelsPerUnit);
                it->second.atlases.push_back(std::move(atlas));
            }
            settings[name] = *s;
        }
    }

    std::vector<AssetRef> refs;
    // Record, by bundle, which files named in the settings were met in the tree. What was named
    // but never met is reported after the loop.
    std::map<std::string, std::set<std::string>> usedSheets, usedKinds, usedStreaming;
    std::vector<std::pair<std::string, LiteralRequire>> requireCalls;  // script, call
    std::set<std::string> modules;                                 // module paths, lower case
    for (const auto& f : files) {
        std::string top = f.rel.substr(0, f.rel.find('/'));
        if (f.rel.size() > 4096) {
            d.Error(f.rel, "its path is longer than 4096 bytes");
            continue;
        }
        if (f.size > kLargestListedFile) {
            d.Error(f.rel, "is " + std::to_string(f.size) + " bytes; the version manifest holds sizes below 4 GiB");
            continue;
        }
        // The configuration reaches the package through `plan.configText` and is not content of
        // its own.
        if (f.rel == "config.json" || f.rel == configShown) continue;
        if (top == "bundles") {
            // Climbs from the file's folder until one is a bundle's, so the nearest bundle wins:
            // for bundles/fx/a/b.png it tries bundles/fx/a and then bundles/fx. An empty `dir`
            // means that the climb ran out without finding one.
            std::string dir = DirOf(f.rel);
            while (!dir.empty() && !bundleOfDir.count(dir)) dir = DirOf(dir);
            if (dir.empty()) {
                if (f.rel != "bundles/bundle.json")
                    d.Error(f.rel, "belongs to no bundle: put a bundle.json in its folder or a folder above it");
                continue;
            }
            if (f.rel == dir + "/bundle.json") continue;
            PlannedBundle& b = bundles[bundleOfDir[dir]];
            // Null when the bundle's settings were refused; the suffix rules then decide alone.
            const BundleSettings* s = settings.count(b.name) ? &settings[b.name] : nullptr;
            // For bundles/fx/ui/Win.anim.json in the bundle folder bundles/fx, `inBundle` is
            // "ui/Win.anim.json", the form used in bundle.json, `treePath` is
            // "fx/ui/Win.anim.json", and the asset name starts as "assets/fx/ui/Win.anim.json".
            std::string inBundle = f.rel.substr(dir.size() + 1);
            std::string treePath = f.rel.substr(std::string("bundles/").size());
            std::string lower = Lower(inBundle);
            // A file that none of the suffix rules below knows stays a text asset.
            AssetKind kind = AssetKind::TextAsset;
            std::string assetName = "assets/" + treePath;
            if (EndsWith(lower, ".prefab.json")) kind = AssetKind::GameObject;
            else if (EndsWith(lower, ".scene.json")) kind = AssetKind::Scene;
            else if (IsPicture(lower)) kind = s && s->picturesAsSprites ? AssetKind::Sprite : AssetKind::Texture2D;
            else if (IsSound(lower)) kind = AssetKind::AudioClip;
            else if (auto json = JsonAssetKind(lower)) kind = *json;
            // A kind given in bundle.json beats the one the suffix gave, so this must come after
            // the suffix rules and before the name is shortened.
            if (s && s->kinds.count(inBundle)) {
                kind = s->kinds.at(inBundle);
                usedKinds[b.name].insert(inBundle);
            }
            // Drops ".json", five characters, from templates, scenes and files whose suffix agrees
            // with their kind: "assets/fx/ui/Win.anim.json" becomes "assets/fx/ui/Win.anim". If
            // bundle.json makes that same file a text asset, the kinds differ and the full name
            // stays.
            if ((kind == AssetKind::GameObject || kind == AssetKind::Scene || JsonAssetKind(lower) == kind) &&
                EndsWith(lower, ".json"))
                assetName.resize(assetName.size() - 5);
            // A picture in an atlas folder is cut from the atlas's page, under its usual name.
            PlannedAtlas* atlas = nullptr;
            // Only pictures are drawn into the atlas. Other files in the same folder go on as
            // ordinary assets.
            if (IsPicture(lower))
                for (auto& a : b.atlases)
                    if (f.rel.rfind(a.folder + "/", 0) == 0) atlas = &a;
            if (atlas) {
                if (s && (s->kinds.count(inBundle) || s->sheets.count(inBundle))) {
                    d.Error(b.sourceDir + "/bundle.json", "\"" + inBundle + "\" is packed into the atlas of " + atlas->folder +
                                                              "; \"kinds\" and \"sprites\" cannot name it");
                    // Counted as met although the file is refused; otherwise the check after the
                    // loop would report the same name a second time as not held by the bundle.
                    usedKinds[b.name].insert(inBundle);
                    usedSheets[b.name].insert(inBundle);
                    continue;
                }
                std::string file = f.rel.substr(f.rel.find_last_of('/') + 1);
                std::string sprite = file.substr(0, file.find_last_of('.'));
                // An atlas folder may have subfolders, but its sprites are named by file name
                // alone: icons/a/Star.png and icons/b/star.png clash, as do star.png and star.jpg.
                for (const auto& p : atlas->pictures)
                    if (Lower(p.sprite) == Lower(sprite))
                        d.Error(f.rel, "gives the sprite name \"" + sprite + "\" that " +
                                           fs::path(p.source).lexically_relative(root).generic_string() + " gives too in the same atlas");
                atlas->pictures.push_back({sprite, assetName, f.abs});
                BundleAssetInfo sp;
                sp.name = assetName;
                sp.kind = AssetKind::Sprite;
                // All sprites of the atlas share the page as their entry. The picture gets no
                // record in `b.entries`, because its file does not go into the bundle by itself.
                sp.entry = atlas->page;
                sp.size = f.size;  // counted for progress; the build writes the page's size
                sp.pixelsPerUnit = atlas->pixelsPerUnit;
                b.assets.push_back(sp);
                continue;
            }
            // A picture with cuts has to be a texture for its sprites to be cut from, so this
            // overrides both "pictures": "sprite" and a kind from bundle.json.
            bool sheet = s && s->sheets.count(inBundle);
            if (sheet) {
                usedSheets[b.name].insert(inBundle);
                kind = AssetKind::Texture2D;
            }
            BundleAssetInfo info;
            info.name = assetName;
            info.kind = kind;
            info.entry = assetName;
            info.size = f.size;
            if (kind == AssetKind::Sprite && s) info.pixelsPerUnit = s->pixelsPerUnit;
            if (s && s->streaming.count(inBundle)) {
                // Marked as met before the kind is tested, so a name that turns out to be no sound
                // gets one fault and not two.
                usedStreaming[b.name].insert(inBundle);
                if (kind == AssetKind::AudioClip) info.streaming = true;
                else d.Error(b.sourceDir + "/bundle.json", "\"streaming\" names \"" + inBundle + "\", which is not a sound");
            }
            // The key must equal `info.entry`; later steps find the source file of an asset
            // through it.
            b.entries[assetName] = f.abs;
            b.assets.push_back(info);
            if (sheet) {
                // Each cut becomes a sprite beside its picture: "head" cut from
                // "assets/fx/hero.png" is named "assets/fx/head", while its entry stays
                // "assets/fx/hero.png". The size is that of the whole picture file, as the cut has
                // no file of its own.
                for (const auto& cut : s->sheets.at(inBundle)) {
                    BundleAssetInfo sp;
                    std::string folder = DirOf(assetName);
                    sp.name = folder + "/" + cut.name;
                    sp.kind = AssetKind::Sprite;
                    sp.entry = assetName;
                    sp.size = f.size;
                    sp.rect = cut.rect;
                    sp.pivot = cut.pivot;
                    sp.border = cut.border;
                    sp.pixelsPerUnit = cut.pixelsPerUnit.value_or(s->pixelsPerUnit);
                    b.assets.push_back(sp);
                }
            }
            // The result can be ignored, because faults are already in `d` and references found
            // before a fault are still worth resolving.
            if (kind == AssetKind::GameObject || kind == AssetKind::Scene) ReadTemplateRefs(f, b.name, refs, d);
        } else if (top == "lua") {
            std::string inLua = f.rel.substr(4);
            // The suffix is compared with its letter case, so "Main.LUA" is left out with this
            // warning.
            if (!EndsWith(inLua, ".lua")) {
                d.Warning(f.rel, "is not a Lua script (.lua) and is left out");
                continue;
            }
            std::string module = inLua.substr(0, inLua.size() - 4);
            // A dot in a required name stands for a folder step, so a script a.b.lua would be
            // looked for as a/b.lua and never be found.
            if (module.find('.') != std::string::npos) {
                d.Error(f.rel, "cannot be required: its module path \"" + module + "\" holds a dot");
                continue;
            }
            // Scripts are bundled by their first folder: lua/Start/Lua/GameMain.lua goes into
            // "luabytes/start". A script directly in lua/ has no such folder and makes a bundle of
            // its own, so lua/main.lua gives "luabytes/main".
            std::string key = Lower(module.substr(0, module.find('/')));
            PlannedBundle& b = bundles["luabytes/" + key];
            // An empty name shows that the lookup above has just created the bundle. The first
            // script met sets its fields, and later ones only add assets.
            if (b.name.empty()) {
                b.name = "luabytes/" + key;
                b.sourceDir = "lua/" + module.substr(0, module.find('/'));
                b.lua = true;
            }
            // The requires are only collected here, because the modules they name may come later
            // in the list.
            if (auto code = ReadText(f.abs))
                for (auto& r : FindLiteralRequires(*code)) requireCalls.push_back({f.rel, std::move(r)});
            modules.insert(Lower(module));
            BundleAssetInfo info;
            // The module's letter case is kept in the asset name, while the bundle name and the
            // module set are lowered.
            info.name = "assets/luabytes/" + module + ".lua.bytes";
            info.kind = AssetKind::TextAsset;
            info.entry = info.name;
            info.size = f.size;
            b.entries[info.name] = f.abs;
            b.assets.push_back(info);
        } else if (top == "files" || top == "package") {
            PlannedFile pf{f.rel.substr(top.size() + 1), f.abs, f.size};
            (top == "files" ? plan.files : plan.packageOnly).push_back(pf);
        } else {
            d.Warning(f.rel, "is in no content folder (bundles, lua, files, package) and is left out");
        }
    }

    // Settings that name files the bundle does not hold are mistakes, not options.
    for (const auto& [name, s] : settings) {
        // Runs after the file loop, since only then is it certain that a named file was not met.
        // Bundles whose settings were refused are not in `settings` and are passed over.
        const PlannedBundle& b = bundles[name];
        for (const auto& [file, kind] : s.kinds)
            if (!usedKinds[name].count(file))
                d.Error(b.sourceDir + "/bundle.json", "\"kinds\" names \"" + file + "\", which the bundle does not hold");
        for (const auto& file : s.streaming)
            if (!usedStreaming[name].count(file))
                d.Error(b.sourceDir + "/bundle.json", "\"streaming\" names \"" + file + "\", which the bundle does not hold");
        for (const auto& [picture, cuts] : s.sheets)
            if (!usedSheets[name].count(picture))
                d.Error(b.sourceDir + "/bundle.json", "\"sprites\" names \"" + picture + "\", which is no picture of the bundle");
        for (const auto& dep : s.dependencies) {
            // A bundle that names itself is let through without a message, but the dependency is
            // not recorded.
            if (dep == name) continue;
            // The map holds the Lua bundles by now, so "luabytes/start" can be named as a
            // dependency as well.
            if (!bundles.count(dep)) d.Error(b.sourceDir + "/bundle.json", "depends on \"" + dep + "\", which is not built");
            else bundles[name].dependencies.push_back(dep);
        }
    }

    // An atlas adds its page and itself once its pictures are known.
    for (auto& [name, b] : bundles)
        for (const auto& a : b.atlases) {
            if (a.pictures.empty()) {
                d.Error(a.folder, "is an atlas folder (\"atlases\" in bundle.json) without pictures");
                continue;
            }
            BundleAssetInfo page;
            // The page and the atlas get no size and no source in `b.entries`, since both are made
            // during the build. They are added before references are resolved, so a template can
            // refer to either of them.
            page.name = a.page;
            page.kind = AssetKind::Texture2D;
            page.entry = a.page;
            b.assets.push_back(page);
            BundleAssetInfo atlas;
            atlas.name = a.asset;
            atlas.kind = AssetKind::SpriteAtlas;
            atlas.entry = a.asset;
            b.assets.push_back(atlas);
        }

    // Asset names of one bundle must stay apart when compared without case, as the client does.
    for (auto& [name, b] : bundles) {
        // The kind is part of the key, so a texture and a sprite may carry the same name. Two
        // assets of one kind called "assets/fx/Star.png" and "assets/fx/star.png" clash.
        std::map<std::pair<std::string, AssetKind>, std::string> seen;
        for (const auto& a : b.assets) {
            auto [it, fresh] = seen.try_emplace({Lower(a.name), a.kind}, a.name);
            if (!fresh)
                d.Error(b.sourceDir, "assets \"" + it->second + "\" and \"" + a.name + "\" differ only in letter case");
        }
    }

    for (const auto& r : refs) {
        // A reference without a bundle means the template's own. A given name is lowered, because
        // the bundle map is keyed that way.
        std::string target = r.bundle.empty() ? r.ownBundle : Lower(r.bundle);
        auto it = bundles.find(target);
        if (it == bundles.end()) {
            d.Error(r.file, "refers to bundle \"" + r.bundle + "\", which is not built");
            continue;
        }
        Engine::BundleIndex index;
        for (const auto& a : it->second.assets) index.Add(a);
        // With a kind, only an asset of that kind answers, so a reference to a sprite is not met
        // by a texture of the same name.
        const BundleAssetInfo* found = r.kind ? index.Find(r.asset, *r.kind) : index.FindAny(r.asset);
        if (!found) {
            d.Error(r.file, "refers to asset \"" + r.asset + "\"" + (r.kind ? std::string(" (") + Engine::AssetKindName(*r.kind) + ")" : "") +
                                ", which bundle \"" + target + "\" does not hold");
            continue;
        }
        // A reference into another bundle makes that bundle a dependency even when bundle.json
        // does not name it. Repeats are removed before the plan is filled.
        if (target != r.ownBundle) bundles[r.ownBundle].dependencies.push_back(target);
    }

    // Every output path once, compared without case (phones' file systems often ignore it), and
    // never a file where another output needs a folder.
    std::map<std::string, std::string> outputs{{"manifest", "the bundle manifest"},
                                               {"config.bytes", "the launch configuration"},
                                               {"versions.csv", "the version manifest"},
                                               {"fileinfos.txt", "the shipped file list"}};
    // Takes one output path for its origin. The first to claim a path keeps it and a later one is
    // reported, and the four fixed files stand in the map from the start: files/Versions.csv
    // clashes with the version manifest.
    auto claim = [&](const std::string& path, const std::string& origin) {
        if (Status safe = ContentPath::IsSafeName(path); !safe) {
            d.Error(origin, "its output path \"" + path + "\" is refused: " + safe.error());
            return;
        }
        auto [it, fresh] = outputs.try_emplace(Lower(path), origin);
        if (!fresh) d.Error(origin, "would be written to \"" + path + "\", where " + it->second + " goes");
    };
    for (const auto& [name, b] : bundles) claim(name, b.sourceDir);
    for (const auto& f : plan.files) claim(f.path, "files/" + f.path);
    for (const auto& f : plan.packageOnly) claim(f.path, "package/" + f.path);
    for (const auto& [lower, origin] : outputs) {
        // Looks up each folder above the path: for "a/b/c" these are "a" and "a/b". package/data
        // together with files/data/x.bin is a fault, since "data" cannot be both a file and a
        // folder. All claims must be in first, or a parent claimed later would be missed.
        for (size_t slash = lower.find('/'); slash != std::string::npos; slash = lower.find('/', slash + 1)) {
            auto parent = outputs.find(lower.substr(0, slash));
            if (parent != outputs.end())
                d.Error(origin, "needs \"" + lower.substr(0, slash) + "\" as a folder, but " + parent->second + " is a file there");
        }
    }

    // These checks read `bundles`, so they must stand before the loop below, which moves the
    // bundles out of it. The loading screen check also reads `plan.files` and `plan.packageOnly`,
    // which the file loop has filled.
    CheckLoadingScreen(bundles, plan, d);
    CheckAnimationAssets(bundles, rootText, d);
    CheckEntryModule(modules, d);
    CheckRequires(requireCalls, modules, d);

    for (auto& [name, b] : bundles) {
        // The same dependency can come from bundle.json and from several templates. `unique`
        // removes only neighbours that are equal, so the list must be sorted first.
        std::sort(b.dependencies.begin(), b.dependencies.end());
        b.dependencies.erase(std::unique(b.dependencies.begin(), b.dependencies.end()), b.dependencies.end());
        // This is the case of a folder that holds nothing but its bundle.json; it warns and the
        // bundle stays in the plan.
        if (b.assets.empty()) d.Warning(b.sourceDir, "bundle \"" + name + "\" holds no assets");
        // The map is walked in key order, which leaves `plan.bundles` sorted by name. The bundles
        // left in the map are moved-from and must not be read after this.
        plan.bundles.push_back(std::move(b));
    }
    // Warnings do not count here: a plan with warnings alone is returned.
    if (!d.errors.empty()) return std::nullopt;
    return plan;
}

}  // namespace Tovela::Pack
