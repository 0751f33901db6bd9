#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cctype>

namespace Engine {

namespace {

bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Unquote(std::string v) {
    while (!v.empty() && v.front() == ' ') v.erase(v.begin());
    while (!v.empty() && v.back() == ' ') v.pop_back();
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

enum class TagKind { None, Style, LinkOpen, LinkClose };

// Reads the tag body between '<' and '>' (without them).
TagKind ClassifyTag(const std::string& body, std::string& linkId) {
    std::string b = body;
    bool closing = !b.empty() && b[0] == '/';
    if (closing) b = b.substr(1);
    size_t cut = b.find_first_of("= ");
    std::string name = Lower(b.substr(0, cut));
    if (name == "link" || name == "a") {
        if (closing) return TagKind::LinkClose;
        if (name == "link") {
            if (cut == std::string::npos || b[cut] != '=') return TagKind::None;
            linkId = Unquote(b.substr(cut + 1));
            return TagKind::LinkOpen;
        }
        size_t href = Lower(b).find("href=");
        if (href == std::string::npos) return TagKind::None;
        linkId = Unquote(b.substr(href + 5));
        return TagKind::LinkOpen;
    }
    static const char* styles[] = {"b", "i", "u", "s", "color", "size"};
    for (const char* s : styles) {
        if (name != s) continue;
        if (closing) return cut == std::string::npos ? TagKind::Style : TagKind::None;
        bool valued = name == "color" || name == "size";
        if (valued != (cut != std::string::npos && b[cut] == '=')) return TagKind::None;
        return TagKind::Style;
    }
    return TagKind::None;
}

struct Line {
    size_t begin, end;  // indices into visible
    float width;
};

}  // namespace

std::u32string TextLayout::DecodeUtf8(const std::string& s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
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
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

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
    int open = -1;
    size_t i = 0;
    while (i < cps.size()) {
        if (rich && cps[i] == U'<') {
            size_t close = cps.find(U'>', i + 1);
            if (close != std::u32string::npos) {
                std::string linkId;
                TagKind kind = ClassifyTag(EncodeUtf8(cps.substr(i + 1, close - i - 1)), linkId);
                if (kind != TagKind::None) {
                    if (kind == TagKind::LinkOpen) {
                        m.links.push_back({linkId, ""});
                        open = static_cast<int>(m.links.size()) - 1;
                    } else if (kind == TagKind::LinkClose) {
                        open = -1;
                    }
                    i = close + 1;
                    continue;
                }
            }
        }
        m.visible.push_back(cps[i]);
        m.linkOfChar.push_back(open);
        if (open >= 0 && cps[i] != U'\n') m.links[open].text += EncodeUtf8(std::u32string(1, cps[i]));
        ++i;
    }
    return m;
}

float TextLayout::Advance(char32_t c, int fontSize) {
    if (c == U'\n') return 0;
    return (IsWide(c) ? 1.f : 0.5f) * static_cast<float>(fontSize);
}

std::vector<TextGlyph> TextLayout::Layout(const TextMarkup& markup, const Settings& s) {
    const std::u32string& v = markup.visible;
    const float maxWidth = s.rect.width;
    const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
    std::vector<Line> lines;

    auto widthOf = [&](size_t from, size_t to) {
        while (to > from && v[to - 1] == U' ') --to;  // trailing blanks hang outside the line
        float w = 0;
        for (size_t q = from; q < to; ++q) w += Advance(v[q], s.fontSize);
        return w;
    };
    size_t start = 0;
    while (start <= v.size()) {
        size_t end = v.find(U'\n', start);
        if (end == std::u32string::npos) end = v.size();
        // Greedy wrap inside one paragraph: a line may end after a blank or on either side of
        // a wide character; a word longer than the line breaks where it overflows.
        size_t lineBegin = start;
        for (;;) {
            float w = 0;
            size_t k = lineBegin, lastBreak = std::u32string::npos;
            while (k < end) {
                const float a = Advance(v[k], s.fontSize);
                if (wrap && k > lineBegin && v[k] != U' ' && w + a > maxWidth + 1e-3f) break;
                if (v[k] == U' ') lastBreak = k + 1;
                else if (IsWide(v[k])) lastBreak = k;
                w += a;
                ++k;
                if (IsWide(v[k - 1])) lastBreak = k;
            }
            if (k >= end) {
                lines.push_back({lineBegin, end, widthOf(lineBegin, end)});
                break;
            }
            const size_t cut = lastBreak != std::u32string::npos && lastBreak > lineBegin ? lastBreak : k;
            lines.push_back({lineBegin, cut, widthOf(lineBegin, cut)});
            lineBegin = cut;
            while (lineBegin < end && v[lineBegin] == U' ') ++lineBegin;
            if (lineBegin >= end) break;
        }
        start = end + 1;
    }

    const float lineHeight = static_cast<float>(s.fontSize) * s.lineSpacing;
    size_t shown = lines.size();
    if (s.verticalOverflow == VerticalWrapMode::Truncate && lineHeight > 0) {
        size_t fit = static_cast<size_t>(std::max(0.f, (s.rect.height + 1e-3f) / lineHeight));
        shown = std::min(shown, fit);
    }
    const int column = static_cast<int>(s.alignment) % 3, row = static_cast<int>(s.alignment) / 3;
    const float total = lineHeight * static_cast<float>(shown);
    const float top = row == 0 ? s.rect.yMax() : row == 1 ? s.rect.center().y + total / 2 : s.rect.yMin() + total;

    std::vector<TextGlyph> glyphs;
    for (size_t li = 0; li < shown; ++li) {
        const Line& l = lines[li];
        float x = column == 0 ? s.rect.xMin() : column == 1 ? s.rect.center().x - l.width / 2 : s.rect.xMax() - l.width;
        const float y1 = top - lineHeight * static_cast<float>(li);
        for (size_t k = l.begin; k < l.end; ++k) {
            const float a = Advance(v[k], s.fontSize);
            glyphs.push_back({v[k], markup.linkOfChar[k], static_cast<int>(li), Rect(x, y1 - lineHeight, a, lineHeight)});
            x += a;
        }
    }
    return glyphs;
}

Vector2 TextLayout::PreferredSize(const TextMarkup& markup, int fontSize, float lineSpacing) {
    float widest = 0, width = 0;
    int lines = 1;
    for (char32_t c : markup.visible) {
        if (c == U'\n') {
            widest = std::max(widest, width);
            width = 0;
            ++lines;
            continue;
        }
        width += Advance(c, fontSize);
    }
    widest = std::max(widest, width);
    return {widest, static_cast<float>(fontSize) * lineSpacing * static_cast<float>(lines)};
}

}  // namespace Engine
