// Text typed in character by character, optionally with the characters still to come shown
// scrambled. Characters are Unicode code points of UTF-8 text; with rich text on, markup tags
// (`<color=#ff0000>`, `</b>`) are copied whole and count as no characters, so the markup of the
// end text always stands complete.
//
// While typing, the part of the start text beyond the typed characters still shows after them
// (a counter "0000" typing "1234" reads "1000", "1200", ...), unless scrambling is on or the
// start text carries markup.
#pragma once

#include <cstdint>
#include <string>

#include "platform/tween/Tweener.h"

namespace Engine {

// The text `fraction` of the way from `start` to `end` (see above). `seed` picks the scramble
// characters; the same arguments give the same text. Writes into `out`, reusing its storage.
void TweenTypeText(const std::string& start, const std::string& end, float fraction, bool richText, ScrambleMode mode,
                   const std::string& customChars, std::string* out);
// The number of characters of `text` (markup tags not counted when `richText`).
size_t TweenVisibleLength(const std::string& text, bool richText);

template <class Access>
class TextTweener final : public Tweener {
public:
    TextTweener(Access access, std::string end, float duration)
        : Tweener(duration), access_(std::move(access)), end_(std::move(end)) {}

protected:
    bool ReadStart() override {
        if (!access_.alive()) return false;
        start_ = access_.Get();
        return true;
    }
    void MakeRelative() override { end_ = start_ + end_; }
    bool SwapForFrom(bool relative) override {
        if (!ReadStart()) return false;
        std::string current = start_;
        start_ = relative ? current + end_ : end_;
        end_ = std::move(current);
        access_.Set(start_);
        return true;
    }
    void PrepareChange() override {}
    void OnTextOptions(bool richText) override { richText_ = richText; }
    void OnScramble(ScrambleMode mode, std::string chars) override {
        scramble_ = mode;
        scrambleChars_ = std::move(chars);
    }
    double ChangeLength() const override { return static_cast<double>(TweenVisibleLength(end_, richText_)); }
    Applied ApplyAt(double, double time, Move) override {
        if (!access_.alive()) return Applied::TargetGone;
        TweenTypeText(start_, end_, EasedAt(time), richText_, scramble_, scrambleChars_, &shown_);
        access_.Set(shown_);
        return Applied::Ok;
    }

private:
    Access access_;
    std::string start_, end_, shown_;
    bool richText_ = true;
    ScrambleMode scramble_ = ScrambleMode::None;
    std::string scrambleChars_;
};

}  // namespace Engine
