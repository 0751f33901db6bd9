/*
 * Builds the text that a typing tween shows at a given fraction of its way. One walk over the end
 * text, a code point or a whole tag at a time, copies the tags and the characters already typed;
 * those still to come are scrambled or left out. Without scrambling, the rest of the start text
 * may follow. Counting and typing use the same two length helpers, so they agree on what one
 * character is.
 */
#include "platform/tween/TextTweener.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <functional>

namespace Engine {

namespace {

// The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. A byte that leads nothing counts
// as one, and a character cut off by the end of the string counts only the bytes there are. The
// result is at least 1 inside the string, which the loops need to move on.
size_t CodePointLength(const std::string& s, size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    return std::min(n, s.size() - i);
}

// The length of a markup tag starting at `i`, or 0 when the '<' there opens none.
size_t TagLength(const std::string& s, size_t i) {
    if (s[i] != '<' || i + 2 >= s.size()) return 0;
    char first = s[i + 1];
    if (!(std::isalpha(static_cast<unsigned char>(first)) || first == '/' || first == '#')) return 0;
    // A second '<' before the '>' makes the first one plain text: in "<a <b>" only "<b>" is a tag.
    size_t close = s.find_first_of("<>", i + 1);
    if (close == std::string::npos || s[close] != '>') return 0;
    return close - i + 1;
}

uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

const char* ScrambleSet(ScrambleMode mode) {
    switch (mode) {
        case ScrambleMode::Uppercase: return "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        case ScrambleMode::Lowercase: return "abcdefghijklmnopqrstuvwxyz";
        case ScrambleMode::Numerals: return "0123456789";
        default: return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    }
}

}  // namespace

size_t TweenVisibleLength(const std::string& text, bool richText) {
    size_t count = 0;
    for (size_t i = 0; i < text.size();) {
        size_t tag = richText ? TagLength(text, i) : 0;
        if (tag) {
            i += tag;
            continue;
        }
        i += CodePointLength(text, i);
        ++count;
    }
    return count;
}

void TweenTypeText(const std::string& start, const std::string& end, float fraction, bool richText, ScrambleMode mode,
                   const std::string& customChars, std::string* out) {
    // The output must not be the start or end string itself, since it is cleared before they are
    // read.
    out->clear();
    const size_t total = TweenVisibleLength(end, richText);
    double f = std::isfinite(fraction) ? std::clamp(static_cast<double>(fraction), 0.0, 1.0) : 0.0;
    // The small addend makes up for float rounding: 0.7f of 10 characters is about 6.9999999,
    // which would otherwise floor to 6.
    const size_t typed = std::min(total, static_cast<size_t>(std::floor(f * static_cast<double>(total) + 1e-6)));

    // Scramble characters come from a generator seeded by the text and the step, so a given
    // frame always shows the same characters.
    uint64_t state = std::hash<std::string>{}(end) ^ (static_cast<uint64_t>(f * 1e6) << 20);
    // An empty custom set falls back to the default letters and digits, which keeps the modulo
    // below from dividing by zero.
    const bool custom = mode == ScrambleMode::Custom && !customChars.empty();
    const char* set = ScrambleSet(mode);
    const size_t setSize = std::strlen(set);
    auto scrambled = [&]() {
        state = Mix(state);
        if (!custom) {
            out->push_back(set[state % setSize]);
            return;
        }
        // A random code point of the custom set: pick a byte, back up to its code point's start.
        size_t i = static_cast<size_t>(state % customChars.size());
        while (i > 0 && (static_cast<unsigned char>(customChars[i]) & 0xC0) == 0x80) --i;
        out->append(customChars, i, CodePointLength(customChars, i));
    };

    size_t seen = 0;
    for (size_t i = 0; i < end.size();) {
        size_t tag = richText ? TagLength(end, i) : 0;
        if (tag) {
            out->append(end, i, tag);
            i += tag;
            continue;
        }
        size_t len = CodePointLength(end, i);
        if (seen < typed) out->append(end, i, len);
        else if (mode != ScrambleMode::None) scrambled();
        i += len;
        ++seen;
    }
    // A finished text drops the rest of a longer start text: "abcdef" to "xy" shows "xbcdef"
    // halfway and "xy" at the end.
    if (mode != ScrambleMode::None || typed >= total) return;
    // What is left of the start text shows after the typed part.
    if (richText && TweenVisibleLength(start, true) != TweenVisibleLength(start, false)) return;
    size_t skip = 0, i = 0;
    for (; i < start.size() && skip < typed; ++skip) i += CodePointLength(start, i);
    if (i < start.size()) out->append(start, i, std::string::npos);
}

}  // namespace Engine
