// Where labels find their fonts. A label names a font ("font" of a Text); the name is looked up
//
//   1. among fonts registered in code (Register; gone at the engine's Reset),
//   2. through the providers, which the bundle layer adds: a ".ttf" or ".otf" file of an open
//      bundle whose asset name, or file name without the extension, matches without regard
//      to case,
//   3. and otherwise the default family, DejaVu Sans from the system's fonts-dejavu-core:
//      regular, bold, oblique and bold oblique faces of its own.
//
// A named font has one face; bold and italic are then made from it (outlines emboldened or
// slanted when drawn). Without the default family on the machine and without a named font,
// Resolve answers no face, and text falls back to fixed metrics and is not drawn.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/media/Font.h"

namespace Engine {

struct FontFace {
    std::shared_ptr<Font> font;
    bool embolden = false;  // bold asked of a font without a bold face
    bool slant = false;     // italic asked of a font without an italic face
    explicit operator bool() const { return font != nullptr; }
    bool operator==(const FontFace& o) const {
        return font == o.font && embolden == o.embolden && slant == o.slant;
    }
};

class FontLibrary {
public:
    static FontFace Resolve(const std::string& name, bool bold, bool italic);
    // The default family's face, or none when it is not installed.
    static FontFace Default(bool bold = false, bool italic = false);

    static void Register(const std::string& name, std::shared_ptr<Font> font);
    static void Unregister(const std::string& name);

    using Provider = std::function<std::shared_ptr<Font>(const std::string& name)>;
    static int AddProvider(Provider provider);
    static void RemoveProvider(int id);

    // The folder of the default family (the Debian folder unless changed); the faces are read
    // on first use. Setting it drops the faces read so far.
    static const std::string& defaultFontFolder();
    static void SetDefaultFontFolder(const std::string& folder);
};

}  // namespace Engine
