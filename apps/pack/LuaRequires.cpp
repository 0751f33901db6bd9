#include "LuaRequires.h"

#include <optional>

namespace Tovela::Pack {

namespace {

bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

class Scanner {
public:
    explicit Scanner(std::string_view code) : s_(code) {
        // A first line starting with "#" (a shebang) is skipped by Lua's loader.
        if (!s_.empty() && s_[0] == '#')
            while (i_ < s_.size() && s_[i_] != '\n') ++i_;
    }

    std::vector<LiteralRequire> Run() {
        std::vector<LiteralRequire> found;
        // Tokens are read one at a time; after the name `require` (not a field: `x.require`),
        // an optional "(" and a string token, the call must close (or, without parentheses, the
        // string alone is the argument) for the literal to count.
        while (SkipSpaceAndComments()) {
            char c = s_[i_];
            if (IsNameStart(c)) {
                size_t start = i_;
                while (i_ < s_.size() && IsNameChar(s_[i_])) ++i_;
                std::string_view name = s_.substr(start, i_ - start);
                if (name == "require" && !afterDot_) TryCall(found);
                afterDot_ = false;
            } else if (c == '"' || c == '\'' || (c == '[' && LongBracketLevel() >= 0)) {
                ReadString();
                afterDot_ = false;
            } else {
                afterDot_ = (c == '.' || c == ':') && !(i_ + 1 < s_.size() && s_[i_ + 1] == '.');
                if (c == '.' && i_ + 1 < s_.size() && s_[i_ + 1] == '.') ++i_;
                ++i_;
            }
        }
        return found;
    }

private:
    void TryCall(std::vector<LiteralRequire>& found) {
        if (!SkipSpaceAndComments()) return;
        bool paren = s_[i_] == '(';
        if (paren) {
            ++i_;
            if (!SkipSpaceAndComments()) return;
        }
        char c = s_[i_];
        if (c != '"' && c != '\'' && !(c == '[' && LongBracketLevel() >= 0)) return;
        int line = line_;
        std::optional<std::string> text = ReadString();
        if (!text) return;
        if (paren) {
            if (!SkipSpaceAndComments() || s_[i_] != ')') return;
            ++i_;
        }
        found.push_back({line, *text});
    }

    // Skips blanks and comments; false at the end of the text.
    bool SkipSpaceAndComments() {
        while (i_ < s_.size()) {
            char c = s_[i_];
            if (c == '\n') {
                ++line_;
                ++i_;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++i_;
            } else if (c == '-' && i_ + 1 < s_.size() && s_[i_ + 1] == '-') {
                i_ += 2;
                if (i_ < s_.size() && s_[i_] == '[' && LongBracketLevel() >= 0) {
                    ReadLong();
                } else {
                    while (i_ < s_.size() && s_[i_] != '\n') ++i_;
                }
            } else {
                return true;
            }
        }
        return false;
    }

    // The level of a long bracket "[==[" at i_, or -1 when there is none.
    int LongBracketLevel() const {
        size_t j = i_ + 1;
        int level = 0;
        while (j < s_.size() && s_[j] == '=') ++j, ++level;
        return j < s_.size() && s_[j] == '[' ? level : -1;
    }

    // Reads "[==[ ... ]==]" at i_ and answers its contents (a first line break is dropped).
    std::optional<std::string> ReadLong() {
        int level = LongBracketLevel();
        i_ += static_cast<size_t>(level) + 2;
        if (i_ < s_.size() && s_[i_] == '\r') ++i_;
        if (i_ < s_.size() && s_[i_] == '\n') ++i_, ++line_;
        std::string close = "]" + std::string(static_cast<size_t>(level), '=') + "]";
        size_t end = s_.find(close, i_);
        if (end == std::string_view::npos) {
            i_ = s_.size();
            return std::nullopt;
        }
        std::string text(s_.substr(i_, end - i_));
        for (char c : text) line_ += c == '\n';
        i_ = end + close.size();
        return text;
    }

    // Reads a string token at i_; its value when it holds no escape other than \\ \" \' (a
    // module name with others is not worth checking).
    std::optional<std::string> ReadString() {
        if (s_[i_] == '[') return ReadLong();
        char quote = s_[i_++];
        std::string text;
        bool plain = true;
        while (i_ < s_.size()) {
            char c = s_[i_++];
            if (c == quote) return plain ? std::optional<std::string>(text) : std::nullopt;
            if (c == '\n') {
                ++line_;
                return std::nullopt;  // an unfinished string; the compiler reports it
            }
            if (c == '\\' && i_ < s_.size()) {
                char e = s_[i_++];
                if (e == '\\' || e == '"' || e == '\'') text += e;
                else {
                    plain = false;
                    if (e == '\n') ++line_;
                }
                continue;
            }
            text += c;
        }
        return std::nullopt;
    }

    std::string_view s_;
    size_t i_ = 0;
    int line_ = 1;
    bool afterDot_ = false;
};

}  // namespace

std::vector<LiteralRequire> FindLiteralRequires(std::string_view code) { return Scanner(code).Run(); }

}  // namespace Tovela::Pack
