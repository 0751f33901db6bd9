/*
 * Turns marked-up UTF-8 text into placed characters, glyphs and underline or strike bars. Parse
 * strips the tags and records a link and a style index for each visible character. Measure gives
 * each character an advance, from shaped glyphs or from fixed metrics when no font resolves, and
 * BreakLines cuts the text into lines by those advances. Arrange joins these steps, picks the
 * best-fit size, drops lines that overflow and aligns the rest. Character indices into `visible`
 * tie the stages together, so the per-character arrays must keep its length.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace Engine {

namespace {

// Serves two ends: these characters take a full em in the fixed metrics, and a line may break
// beside them without a blank.
bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

std::string Lower(std::string s) {
    // The cast matters because std::tolower is undefined for negative values, which bytes above
    // 127 can be as plain char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Unquote(std::string v) {
    while (!v.empty() && v.front() == ' ') v.erase(v.begin());
    while (!v.empty() && v.back() == ' ') v.pop_back();
    // Strips one matching pair only; the size test keeps a lone quote from counting as both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// None means the text was no known tag, and Parse then shows it as written.
enum class TagKind { None, Style, LinkOpen, LinkClose };

// A style tag as read: its name ("b", "color", ...), whether it closes, and its value.
struct StyleTag {
    std::string name;
    bool closing = false;
    std::string value;
};

// Reads the tag body between '<' and '>' (without them).
TagKind ClassifyTag(const std::string& body, std::string& linkId, StyleTag& tag) {
    std::string b = body;
    bool closing = !b.empty() && b[0] == '/';
    if (closing) b = b.substr(1);
    size_t cut = b.find_first_of("= ");
    // The name ends at the first '=' or blank, so "color=red" gives "color". With neither, the
    // whole body is the name.
    std::string name = Lower(b.substr(0, cut));
    if (name == "link" || name == "a") {
        if (closing) return TagKind::LinkClose;
        if (name == "link") {
            if (cut == std::string::npos || b[cut] != '=') return TagKind::None;
            linkId = Unquote(b.substr(cut + 1));
            return TagKind::LinkOpen;
        }
        // Searches a lower-case copy but cuts the value from the original. The positions agree
        // because Lower works byte for byte.
        size_t href = Lower(b).find("href=");
        if (href == std::string::npos) return TagKind::None;
        linkId = Unquote(b.substr(href + 5));
        return TagKind::LinkOpen;
    }
    static const char* styles[] = {"b", "i", "u", "s", "color", "size"};
    for (const char* s : styles) {
        if (name != s) continue;
        if (closing) {
            // A closing style tag must be bare: "/b" is taken, "/b x" stays as text.
            if (cut != std::string::npos) return TagKind::None;
            tag = {name, true, ""};
            return TagKind::Style;
        }
        bool valued = name == "color" || name == "size";
        // color and size need '=' right after the name and the others must not have it, so "color
        // red" and "b=1" both stay as text.
        if (valued != (cut != std::string::npos && b[cut] == '=')) return TagKind::None;
        tag = {name, false, valued ? Unquote(b.substr(cut + 1)) : ""};
        return TagKind::Style;
    }
    return TagKind::None;
}

// Takes a known name or # with 3, 4, 6 or 8 hex digits, in any case. On failure `out` is left as
// it was.
bool ParseColor(std::string v, Color& out) {
    v = Lower(v);
    static const std::pair<const char*, Color> named[] = {
        {"black", {0, 0, 0}},       {"white", {1, 1, 1}},         {"red", {1, 0, 0}},
        {"green", {0, 0.5f, 0}},    {"lime", {0, 1, 0}},          {"blue", {0, 0, 1}},
        {"yellow", {1, 1, 0}},      {"cyan", {0, 1, 1}},          {"aqua", {0, 1, 1}},
        {"magenta", {1, 0, 1}},     {"fuchsia", {1, 0, 1}},       {"grey", {0.5f, 0.5f, 0.5f}},
        {"gray", {0.5f, 0.5f, 0.5f}}, {"orange", {1, 0.65f, 0}}, {"purple", {0.5f, 0, 0.5f}},
        {"brown", {0.65f, 0.16f, 0.16f}}, {"silver", {0.75f, 0.75f, 0.75f}}, {"navy", {0, 0, 0.5f}},
        {"maroon", {0.5f, 0, 0}},   {"olive", {0.5f, 0.5f, 0}},   {"teal", {0, 0.5f, 0.5f}},
    };
    for (const auto& [name, c] : named)
        if (v == name) {
            out = c;
            return true;
        }
    if (v.empty() || v[0] != '#') return false;
    const std::string hex = v.substr(1);
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    // Handles only lower-case letters, which the lowering at the top ensures.
    auto nibble = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10; };
    auto at = [&](size_t i, bool doubled) {
        // A single digit is doubled: f gives 15 * 17 = 255, the same as ff. In the long form 80
        // gives 8 * 16 + 0 = 128.
        const int n = doubled ? nibble(hex[i]) * 17 : nibble(hex[i]) * 16 + nibble(hex[i + 1]);
        return static_cast<float>(n) / 255.f;
    };
    if (hex.size() == 3 || hex.size() == 4) {
        out = {at(0, true), at(1, true), at(2, true), hex.size() == 4 ? at(3, true) : 1.f};
        return true;
    }
    if (hex.size() == 6 || hex.size() == 8) {
        out = {at(0, false), at(2, false), at(4, false), hex.size() == 8 ? at(6, false) : 1.f};
        return true;
    }
    return false;
}

// Tags apply from outermost to innermost, so an inner colour or size wins. A value that can't be
// read leaves the outer one in force.
TextStyle StyleOf(const std::vector<StyleTag>& open) {
    TextStyle st;
    for (const StyleTag& t : open) {
        if (t.name == "b") st.bold = true;
        else if (t.name == "i") st.italic = true;
        else if (t.name == "u") st.underline = true;
        else if (t.name == "s") st.strike = true;
        else if (t.name == "color") {
            Color c;
            if (ParseColor(t.value, c)) {
                st.hasColor = true;
                st.color = c;
            }
        } else if (t.name == "size") {
            char* end = nullptr;
            const float v = std::strtof(t.value.c_str(), &end);
            // strtof reads the leading number only, so "20px" counts as 20. NaN fails the
            // comparison with 0 and is ignored too.
            if (end != t.value.c_str() && v > 0 && v <= 1000) st.size = v;
        }
    }
    return st;
}

struct Line {
    // Half open: `end` is one past the last character and leaves out the line break.
    size_t begin, end;  // indices into visible
    // Without trailing blanks, although those lie within begin..end.
    float width;
    float height = 0;   // before line spacing
    float ascent = 0;
};

// The text measured at one size: an advance per character and the shaped glyphs.
struct Measured {
    bool withFont = false;
    // Indexed like `visible`; line breaks keep 0.
    std::vector<float> adv;
    std::vector<float> sizeOf;    // per character
    std::vector<int> faceOf;      // per character, into faces (-1: fixed metrics)
    std::vector<FontFace> faces;
    struct Glyph {
        uint32_t glyph;
        // Index into `visible` of the character the glyph belongs to; several glyphs may share
        // one.
        size_t cluster;
        float xOffset;  // from the cluster's pen position
        float yOffset;
        int face;
    };
    std::vector<Glyph> glyphs;
    // Give empty lines their height.
    float baseLine = 0, baseAscent = 0;  // of the label's own size
};

// Fills the per-character arrays first and shapes afterwards, because runs are cut where face,
// size or style changes. `fontSize` counts only for characters without a size tag. The markup must
// hold at least one style, since styleAt falls back to the first.
Measured Measure(const TextMarkup& m, const TextLayout::Settings& s, int fontSize) {
    Measured out;
    const std::u32string& v = m.visible;
    const size_t n = v.size();
    out.adv.assign(n, 0);
    out.sizeOf.assign(n, static_cast<float>(fontSize));
    out.faceOf.assign(n, -1);
    auto styleAt = [&](size_t k) -> const TextStyle& {
        const size_t i = k < m.styleOfChar.size() ? m.styleOfChar[k] : 0;
        return i < m.styles.size() ? m.styles[i] : m.styles.front();
    };
    for (size_t k = 0; k < n; ++k)
        if (styleAt(k).size > 0) out.sizeOf[k] = styleAt(k).size;

    FontFace byStyle[4];
    bool resolved[4] = {false, false, false, false};
    auto faceFor = [&](bool bold, bool italic) -> const FontFace& {
        // Bit 0 is bold and bit 1 italic, so each of the four faces is resolved once at most. The
        // returned reference stays good because the array never moves.
        const int i = (bold ? 1 : 0) + (italic ? 2 : 0);
        if (!resolved[i]) {
            byStyle[i] = FontLibrary::Resolve(s.font, bold, italic);
            resolved[i] = true;
        }
        return byStyle[i];
    };
    const FontFace& base = faceFor(s.bold, s.italic);
    // With no font at all, widths come from Advance and the ascent is 0.8 of the size. `glyphs`
    // and `faces` stay empty, and faceOf stays -1.
    if (!base) {
        for (size_t k = 0; k < n; ++k) out.adv[k] = TextLayout::Advance(v[k], static_cast<int>(out.sizeOf[k]));
        out.baseLine = static_cast<float>(fontSize);
        out.baseAscent = static_cast<float>(fontSize) * 0.8f;
        return out;
    }
    out.withFont = true;
    out.baseLine = base.font->lineHeight(static_cast<float>(fontSize));
    out.baseAscent = base.font->ascent(static_cast<float>(fontSize));
    // Returns the index of an equal face or appends it, so glyphs can name their face by a small
    // number.
    auto intern = [&](const FontFace& f) {
        for (size_t i = 0; i < out.faces.size(); ++i)
            if (out.faces[i] == f) return static_cast<int>(i);
        out.faces.push_back(f);
        return static_cast<int>(out.faces.size()) - 1;
    };
    for (size_t k = 0; k < n; ++k) {
        const TextStyle& st = styleAt(k);
        const bool bold = s.bold || st.bold, italic = s.italic || st.italic;
        FontFace f = faceFor(bold, italic);
        // Characters the font lacks come from the default family when it has them.
        if (v[k] != U'\n' && v[k] != U' ' && !f.font->HasGlyph(v[k])) {
            FontFace fallback = FontLibrary::Default(bold, italic);
            // Changes the face only if the default one has the glyph; otherwise the character
            // stays with its own font.
            if (fallback && fallback.font != f.font && fallback.font->HasGlyph(v[k])) f = fallback;
        }
        out.faceOf[k] = intern(f);
    }
    // Shape runs of one face, size and style that do not cross a line break.
    std::vector<ShapedGlyph> shaped;
    size_t k = 0;
    while (k < n) {
        if (v[k] == U'\n') {
            ++k;
            continue;
        }
        size_t e = k + 1;
        // Style is compared even when face and size agree, so that characters of different colours
        // or bars are never shaped together.
        while (e < n && v[e] != U'\n' && out.faceOf[e] == out.faceOf[k] && out.sizeOf[e] == out.sizeOf[k] &&
               (k < m.styleOfChar.size() ? m.styleOfChar[k] : 0) == (e < m.styleOfChar.size() ? m.styleOfChar[e] : 0))
            ++e;
        shaped.clear();
        out.faces[static_cast<size_t>(out.faceOf[k])].font->Shape(v, k, e - k, out.sizeOf[k], shaped);
        size_t lastCluster = SIZE_MAX;
        float inCluster = 0;
        for (const ShapedGlyph& g : shaped) {
            // Keeps the index within the run, as it is used to address `adv` and later the pen
            // positions.
            const size_t c = std::clamp<size_t>(g.cluster, k, e - 1);
            if (c != lastCluster) {
                lastCluster = c;
                inCluster = 0;
            }
            // Later glyphs of a cluster start after the earlier ones: with advances 8 and 2 the
            // second begins at 8 and the character's advance is 10. A character that gets no glyph
            // keeps 0.
            out.glyphs.push_back({g.glyph, c, inCluster + g.xOffset, g.yOffset, out.faceOf[k]});
            out.adv[c] += g.advance;
            inCluster += g.advance;
        }
        k = e;
    }
    return out;
}

// Fixed metrics use the font size itself as the line height.
float LineHeightOf(const Measured& me, size_t k) {
    if (me.faceOf[k] < 0) return me.sizeOf[k];
    return me.faces[static_cast<size_t>(me.faceOf[k])].font->lineHeight(me.sizeOf[k]);
}

float AscentOf(const Measured& me, size_t k) {
    if (me.faceOf[k] < 0) return me.sizeOf[k] * 0.8f;
    return me.faces[static_cast<size_t>(me.faceOf[k])].font->ascent(me.sizeOf[k]);
}

// Greedy wrap inside each paragraph: a line may end after a blank or on either side of a wide
// character; a word longer than the line breaks where it overflows.
std::vector<Line> BreakLines(const std::u32string& v, const Measured& me, const TextLayout::Settings& s, bool wrap) {
    // For example, with width 50 and 10 per character, "abc defg" overflows at 'e'. The last break
    // is after the blank, so the lines are "abc " (width 30) and "defg".
    std::vector<Line> lines;
    const float maxWidth = s.rect.width;
    auto widthOf = [&](size_t from, size_t to) {
        while (to > from && v[to - 1] == U' ') --to;  // trailing blanks hang outside the line
        float w = 0;
        for (size_t q = from; q < to; ++q) w += me.adv[q];
        return w;
    };
    auto finish = [&](size_t b, size_t e) {
        Line l{b, e, widthOf(b, e)};
        for (size_t q = b; q < e; ++q) {
            // The tallest character sets the line, so one larger word moves the whole line down.
            l.height = std::max(l.height, LineHeightOf(me, q));
            l.ascent = std::max(l.ascent, AscentOf(me, q));
        }
        // An empty line has no characters to measure and takes the label's own metrics.
        if (l.height <= 0) {
            l.height = me.baseLine;
            l.ascent = me.baseAscent;
        }
        lines.push_back(l);
    };
    size_t start = 0;
    // `<=` yields a line for empty text, and an empty last line for text that ends in a line
    // break.
    while (start <= v.size()) {
        size_t end = v.find(U'\n', start);
        if (end == std::u32string::npos) end = v.size();
        size_t lineBegin = start;
        for (;;) {
            float w = 0;
            size_t k = lineBegin, lastBreak = std::u32string::npos;
            while (k < end) {
                const float a = me.adv[k];
                // The first character is taken even if too wide, otherwise the loop would not
                // advance. Blanks never force a break. The small tolerance keeps rounding from
                // wrapping text that just fits.
                if (wrap && k > lineBegin && v[k] != U' ' && w + a > maxWidth + 1e-3f) break;
                if (v[k] == U' ') lastBreak = k + 1;
                else if (IsWide(v[k])) lastBreak = k;
                w += a;
                ++k;
                // The position after a wide character is a break as well.
                if (IsWide(v[k - 1])) lastBreak = k;
            }
            if (k >= end) {
                finish(lineBegin, end);
                break;
            }
            // With no break on the line, the word is cut at the character that overflowed.
            const size_t cut = lastBreak != std::u32string::npos && lastBreak > lineBegin ? lastBreak : k;
            finish(lineBegin, cut);
            lineBegin = cut;
            while (lineBegin < end && v[lineBegin] == U' ') ++lineBegin;
            if (lineBegin >= end) break;
        }
        start = end + 1;
    }
    return lines;
}

// Judges lines already broken, so with wrapping on a long word counts as fitting once it has been
// split.
bool Fits(const std::vector<Line>& lines, const TextLayout::Settings& s) {
    float h = 0;
    for (const Line& l : lines) {
        h += l.height * s.lineSpacing;
        if (l.width > s.rect.width + 1e-3f) return false;
    }
    return h <= s.rect.height + 1e-3f;
}

}  // namespace

std::u32string TextLayout::DecodeUtf8(const std::string& s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the number of bytes to follow; -1 marks a byte that can't start a
        // character.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 following
        // bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so a valid character right after a broken sequence
            // survives. A cut-off E2 82 becomes two replacement characters.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// Packs six bits into each following byte: 0x20AC becomes E2 82 AC.
std::string TextLayout::EncodeUtf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

TextMarkup TextLayout::Parse(const std::string& text, bool rich) {
    TextMarkup m;
    const std::u32string cps = DecodeUtf8(text);
    // Index of the current link, or -1. Links don't nest: a new one takes over, and any closing
    // link tag ends it.
    int open = -1;
    std::vector<StyleTag> tags;
    // Characters before the first style tag use style 0, so the list of styles must begin with the
    // plain one.
    uint16_t style = 0;
    size_t i = 0;
    while (i < cps.size()) {
        if (rich && cps[i] == U'<') {
            size_t close = cps.find(U'>', i + 1);
            // A '<' with no '>' after it is ordinary text. So is one whose body is no known tag,
            // and then only the '<' is consumed, so a real tag further on is still found.
            if (close != std::u32string::npos) {
                std::string linkId;
                StyleTag tag;
                TagKind kind = ClassifyTag(EncodeUtf8(cps.substr(i + 1, close - i - 1)), linkId, tag);
                if (kind != TagKind::None) {
                    if (kind == TagKind::LinkOpen) {
                        m.links.push_back({linkId, ""});
                        open = static_cast<int>(m.links.size()) - 1;
                    } else if (kind == TagKind::LinkClose) {
                        open = -1;
                    } else {
                        if (!tag.closing) {
                            tags.push_back(tag);
                        } else {
                            // A closing tag ends the innermost open one of its kind.
                            for (size_t t = tags.size(); t-- > 0;)
                                if (tags[t].name == tag.name) {
                                    // Removed from wherever it stands, so overlapping tags work:
                                    // closing b in "<b><i>" leaves i open. A closing tag without a
                                    // partner changes nothing but is still hidden.
                                    tags.erase(tags.begin() + static_cast<ptrdiff_t>(t));
                                    break;
                                }
                        }
                        // Rebuilt from all open tags, which brings back an outer colour or size
                        // when the inner one closes.
                        const TextStyle st = StyleOf(tags);
                        // Equal styles share one index, which lets Measure and Arrange compare
                        // indices instead of styles.
                        auto found = std::find(m.styles.begin(), m.styles.end(), st);
                        if (found == m.styles.end() && m.styles.size() < 65535) {
                            m.styles.push_back(st);
                            // push_back may move the storage, so the iterator is taken afresh.
                            found = m.styles.end() - 1;
                        }
                        // Indices are 16 bits wide; once the list is full, new styles fall back to
                        // 0.
                        style = found == m.styles.end() ? 0 : static_cast<uint16_t>(found - m.styles.begin());
                    }
                    i = close + 1;
                    continue;
                }
            }
        }
        // These three arrays grow together, one entry per visible character.
        m.visible.push_back(cps[i]);
        m.linkOfChar.push_back(open);
        m.styleOfChar.push_back(style);
        if (open >= 0 && cps[i] != U'\n') m.links[open].text += EncodeUtf8(std::u32string(1, cps[i]));
        ++i;
    }
    return m;
}

float TextLayout::Advance(char32_t c, int fontSize) {
    if (c == U'\n') return 0;
    // At size 14 a wide character takes 14 and others 7.
    return (IsWide(c) ? 1.f : 0.5f) * static_cast<float>(fontSize);
}

TextArrangement TextLayout::Arrange(const TextMarkup& markup, const Settings& s) {
    const std::u32string& v = markup.visible;
    const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
    int size = std::max(s.fontSize, 0);
    Measured me = Measure(markup, s, size);
    std::vector<Line> lines = BreakLines(v, me, s, wrap);
    if (s.bestFit && !v.empty()) {
        // The largest size from minSize to maxSize at which the text fits its rectangle (the
        // smallest when none does).
        int lo = std::max(1, std::min(s.minSize, s.maxSize)), hi = std::max(lo, s.maxSize);
        // Used when no size fits. The search relies on smaller sizes fitting whenever a larger one
        // does; characters with a size tag keep their size in each trial.
        int best = lo;
        while (lo <= hi) {
            const int mid = lo + (hi - lo) / 2;
            Measured trial = Measure(markup, s, mid);
            if (Fits(BreakLines(v, trial, s, wrap), s)) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        // The first measurement is reused if the search ends at the same size.
        if (best != size) {
            size = best;
            me = Measure(markup, s, size);
            lines = BreakLines(v, me, s, wrap);
        }
    }

    size_t shown = lines.size();
    if (s.verticalOverflow == VerticalWrapMode::Truncate) {
        float h = 0;
        size_t fit = 0;
        for (const Line& l : lines) {
            // Only whole lines are kept, from the top; if the first is taller than the rectangle,
            // nothing shows.
            if (h + l.height * s.lineSpacing > s.rect.height + 1e-3f) break;
            h += l.height * s.lineSpacing;
            ++fit;
        }
        shown = std::min(shown, fit);
    }
    float total = 0;
    for (size_t li = 0; li < shown; ++li) total += lines[li].height * s.lineSpacing;
    // The alignment reads as a 3 by 3 grid: value 4 gives column 1 and row 1, the centre.
    const int column = static_cast<int>(s.alignment) % 3, row = static_cast<int>(s.alignment) / 3;
    // Y points up, so lines are laid from `top` downwards. With yMin -50, yMax 50 and total 40,
    // the top is 50, 20 or -10.
    const float top = row == 0 ? s.rect.yMax() : row == 1 ? s.rect.center().y + total / 2 : s.rect.yMin() + total;

    TextArrangement out;
    out.fontSize = size;
    out.lineCount = static_cast<int>(shown);
    out.measuredWithFont = me.withFont;
    out.faces = me.faces;
    // Glyphs are listed by character, not by line, so each character's pen position is kept for
    // the glyph pass below.
    std::vector<float> penX(v.size(), 0), baseline(v.size(), 0);
    std::vector<char> placed(v.size(), 0);
    float lineTop = top;
    for (size_t li = 0; li < shown; ++li) {
        const Line& l = lines[li];
        const float lineHeight = l.height * s.lineSpacing;
        // The width leaves out trailing blanks, so these hang past the edge in right-aligned text.
        float x = column == 0 ? s.rect.xMin() : column == 1 ? s.rect.center().x - l.width / 2 : s.rect.xMax() - l.width;
        // All sizes on the line share this baseline. The ascent isn't scaled by the line spacing,
        // so added spacing falls below the text.
        const float base = lineTop - l.ascent;
        int barStyle = -1;
        size_t barsBegin = 0;
        for (size_t k = l.begin; k < l.end; ++k) {
            const float a = me.adv[k];
            // The box spans the full line height whatever the character's own size.
            out.chars.push_back({v[k], markup.linkOfChar[k], static_cast<int>(li), Rect(x, lineTop - lineHeight, a, lineHeight)});
            penX[k] = x;
            baseline[k] = base;
            placed[k] = 1;
            // Underline and strike-through bars, one per stretch of a style on the line.
            const int st = k < markup.styleOfChar.size() ? markup.styleOfChar[k] : 0;
            const TextStyle& style = markup.styles[static_cast<size_t>(st) < markup.styles.size() ? st : 0];
            if ((style.underline || style.strike) && v[k] != U'\n') {
                // A new stretch starts its own bars, and later characters of the style widen them.
                // At size 28 a bar is 28 / 14 = 2 thick, and never thinner than 1.
                if (barStyle != st) {
                    const float sz = me.sizeOf[k];
                    const float thick = std::max(1.f, sz / 14.f);
                    // Marks where this stretch's bars begin, so that underline and strike-through
                    // grow together.
                    barsBegin = out.decorations.size();
                    if (style.underline) out.decorations.push_back({Rect(x, base - sz * 0.12f - thick, a, thick), st});
                    if (style.strike) out.decorations.push_back({Rect(x, base + sz * 0.28f, a, thick), st});
                    barStyle = st;
                } else {
                    for (size_t d = barsBegin; d < out.decorations.size(); ++d) out.decorations[d].box.width += a;
                }
            } else {
                // Ends the stretch, so the same style further along gets new bars.
                barStyle = -1;
            }
            x += a;
        }
        lineTop -= lineHeight;
    }
    if (me.withFont) {
        out.glyphs.reserve(me.glyphs.size());
        for (const Measured::Glyph& g : me.glyphs) {
            // Skips characters on dropped lines, which have no pen position, and blanks, which
            // need no drawing.
            if (!placed[g.cluster] || v[g.cluster] == U' ') continue;
            const int st = g.cluster < markup.styleOfChar.size() ? markup.styleOfChar[g.cluster] : 0;
            out.glyphs.push_back({g.glyph, g.face, st, me.sizeOf[g.cluster],
                                  {penX[g.cluster] + g.xOffset, baseline[g.cluster] + g.yOffset}});
        }
    }
    return out;
}

// Breaks only at line breaks and ignores wrapping, best fit and the rectangle. Unlike the wrapped
// lines, trailing blanks count towards the width here.
Vector2 TextLayout::PreferredSize(const TextMarkup& markup, const Settings& settings) {
    const Measured me = Measure(markup, settings, std::max(settings.fontSize, 0));
    const std::u32string& v = markup.visible;
    float widest = 0, width = 0, height = 0, lineHeight = 0;
    // Runs one past the end to close the last paragraph, so empty text still has the height of one
    // line.
    for (size_t k = 0; k <= v.size(); ++k) {
        if (k == v.size() || v[k] == U'\n') {
            widest = std::max(widest, width);
            height += (lineHeight > 0 ? lineHeight : me.baseLine) * settings.lineSpacing;
            width = 0;
            lineHeight = 0;
            continue;
        }
        width += me.adv[k];
        lineHeight = std::max(lineHeight, LineHeightOf(me, k));
    }
    return {widest, height};
}

// Everything but the size and spacing keeps the defaults of Settings, the font included.
Vector2 TextLayout::PreferredSize(const TextMarkup& markup, int fontSize, float lineSpacing) {
    Settings s;
    s.fontSize = fontSize;
    s.lineSpacing = lineSpacing;
    return PreferredSize(markup, s);
}

}  // namespace Engine
