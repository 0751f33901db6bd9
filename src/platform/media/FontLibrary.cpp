/*
 * Turns a font name and style into a face, keeping all its state in one process-wide Library
 * reached through Lib. Resolve tries registered fonts, then providers, and falls through to
 * Default, which loads the family's faces lazily through DefaultFace. Registered fonts are cleared
 * by a Reset hook, while providers and default faces survive it.
 */
#include "platform/media/FontLibrary.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

namespace Engine {

namespace {

// The cast to unsigned char matters for bytes above 127, such as UTF-8 text: std::tolower is
// undefined for negative values other than EOF.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct Library {
    std::string folder = "/usr/share/fonts/truetype/dejavu";
    // Regular, bold, oblique, bold oblique; read once each (a missing one is not asked again).
    std::shared_ptr<Font> faces[4];
    bool tried[4] = {false, false, false, false};
    std::map<std::string, std::shared_ptr<Font>> registered;  // by lower-case name
    std::vector<std::pair<int, FontLibrary::Provider>> providers;
    int nextProvider = 1;
    bool resetHooked = false;
};

Library& Lib() {
    static Library lib;
    return lib;
}

// Marks the face as tried before reading, so a failed read is not repeated until
// SetDefaultFontFolder clears the mark. Only the regular face warns, because Default can stand in
// for the others.
const std::shared_ptr<Font>& DefaultFace(int index) {
    Library& lib = Lib();
    if (!lib.tried[index]) {
        lib.tried[index] = true;
        static const char* const files[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                             "DejaVuSans-BoldOblique.ttf"};
        auto font = Font::FromFile(lib.folder + "/" + files[index]);
        if (font) lib.faces[index] = std::move(font).value();
        else if (index == 0) Log::Warning("FontLibrary: the default font is missing (" + font.error() +
                                          "); text is measured with fixed metrics and not drawn");
    }
    return lib.faces[index];
}

}  // namespace

FontFace FontLibrary::Default(bool bold, bool italic) {
    // Matches the order of `faces`: bold is 1, italic 2, and both together 1 + 2 = 3.
    const int index = (bold ? 1 : 0) + (italic ? 2 : 0);
    if (const auto& own = DefaultFace(index)) return {own, false, false};
    // A face of the family that is missing is made from the nearest one there is.
    if (index == 3) {
        if (const auto& b = DefaultFace(1)) return {b, false, true};
        if (const auto& i = DefaultFace(2)) return {i, true, false};
    }
    if (const auto& regular = DefaultFace(0)) return {regular, bold, italic};
    return {};
}

FontFace FontLibrary::Resolve(const std::string& name, bool bold, bool italic) {
    Library& lib = Lib();
    if (!name.empty()) {
        std::shared_ptr<Font> named;
        if (auto it = lib.registered.find(Lower(name)); it != lib.registered.end()) named = it->second;
        // Providers are asked in the order they were added, with the name's case unchanged, and
        // the first font found ends the search.
        for (size_t i = 0; !named && i < lib.providers.size(); ++i) named = lib.providers[i].second(name);
        if (named) return {named, bold, italic};
    }
    return Default(bold, italic);
}

void FontLibrary::Register(const std::string& name, std::shared_ptr<Font> font) {
    Library& lib = Lib();
    if (!lib.resetHooked) {
        lib.resetHooked = true;
        // Hooked once, on the first Register, so repeated calls do not pile up hooks.
        Runtime::Get().AddFrameHook(FramePhase::Reset, [] { Lib().registered.clear(); });
    }
    // A null font is ignored and leaves an earlier registration under that name in place.
    if (font) lib.registered[Lower(name)] = std::move(font);
}

void FontLibrary::Unregister(const std::string& name) { Lib().registered.erase(Lower(name)); }

int FontLibrary::AddProvider(Provider provider) {
    Library& lib = Lib();
    // Ids count up from 1 and are not reused after removal, so an old id cannot remove a newer
    // provider.
    const int id = lib.nextProvider++;
    lib.providers.emplace_back(id, std::move(provider));
    return id;
}

void FontLibrary::RemoveProvider(int id) {
    std::erase_if(Lib().providers, [id](const auto& p) { return p.first == id; });
}

const std::string& FontLibrary::defaultFontFolder() { return Lib().folder; }

void FontLibrary::SetDefaultFontFolder(const std::string& folder) {
    Library& lib = Lib();
    lib.folder = folder;
    // Both arrays are reset together: a face dropped with its mark left set would never be read
    // again. Fonts already handed out live on through their shared pointers.
    for (int i = 0; i < 4; ++i) {
        lib.faces[i].reset();
        lib.tried[i] = false;
    }
}

}  // namespace Engine
