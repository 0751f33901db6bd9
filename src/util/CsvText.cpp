/*
 * Writes records as comma-separated lines and reads them back without copying field text where it
 * can. On the way out, a table of special bytes decides whether a field is quoted. On the way in,
 * Reader cuts one line at a time from the text and hands it to SplitLine, which yields views into
 * that line or into a scratch buffer. The text given to a Reader must therefore outlive it, and
 * the first failed or empty line ends reading for good.
 */
#include "util/CsvText.h"

#include <array>

namespace Tovela {

namespace {

// The bytes that make a field quoted.
constexpr std::array<bool, 256> kQuoted = [] {
    // Indexed through unsigned char, since a plain char above 127 may be negative.
    std::array<bool, 256> t{};
    t[static_cast<unsigned char>(',')] = t[static_cast<unsigned char>('"')] = true;
    t[static_cast<unsigned char>('\r')] = t[static_cast<unsigned char>('\n')] = true;
    return t;
}();

}  // namespace

bool CsvText::NeedsQuotes(std::string_view field) {
    // An empty field is written as two quotes, so a record with one empty field does not become an
    // empty line, which Reader takes as the end.
    if (field.empty()) return true;
    for (char c : field)
        if (kQuoted[static_cast<unsigned char>(c)]) return true;
    return false;
}

// For example, a"b, a CR LF pair and then c come out as "a""b,c": the quote is doubled and the
// pair becomes one comma, so the record stays on one line.
void CsvText::AppendField(std::string& out, std::string_view field, bool first) {
    if (!first) out.push_back(',');
    if (!NeedsQuotes(field)) {
        out.append(field);
        return;
    }
    out.push_back('"');
    for (size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c == '"') {
            out.append("\"\"");
        } else if (c == '\r') {
            // "\r\n" is one line break, hence one comma.
            if (i + 1 < field.size() && field[i + 1] == '\n') ++i;
            out.push_back(',');
        } else if (c == '\n') {
            out.push_back(',');
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

// An empty `fields` writes a bare line feed, at which a Reader stops.
void CsvText::AppendRecord(std::string& out, const std::vector<std::string_view>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) AppendField(out, fields[i], i == 0);
    out.push_back('\n');
}

CsvText::Reader::Reader(std::string_view text) : text_(text) {
    if (text_.substr(0, kBom.size()) == kBom) pos_ = kBom.size();
}

// Splits into the member buffers, whose capacity is reused from call to call, then copies each
// view into a string the caller owns.
bool CsvText::Reader::Next(std::vector<std::string>& fields) {
    fields.clear();
    if (!Next(views_, scratch_)) return false;
    fields.reserve(views_.size());
    for (auto v : views_) fields.emplace_back(v);
    return true;
}

bool CsvText::Reader::Next(std::vector<std::string_view>& fields, std::string& scratch) {
    fields.clear();
    // `ended_` is sticky: after the first false, later calls return false too, and text behind an
    // empty or malformed line is not read.
    if (ended_ || pos_ >= text_.size()) {
        ended_ = true;
        return false;
    }
    size_t end = text_.find('\n', pos_);
    std::string_view line = end == std::string_view::npos ? text_.substr(pos_) : text_.substr(pos_, end - pos_);
    pos_ = end == std::string_view::npos ? text_.size() : end + 1;
    ++line_;
    // Done before the empty test, so a line holding just "\r" also ends the text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) {
        ended_ = true;
        return false;
    }
    // Fields split before the fault are dropped, so the caller does not see half a record.
    if (!SplitLine(line, line_, fields, scratch, error_)) {
        ended_ = true;
        fields.clear();
        return false;
    }
    return true;
}

bool CsvText::SplitLine(std::string_view line, int lineNumber, std::vector<std::string_view>& fields,
                        std::string& scratch, std::string& error) {
    fields.clear();
    // Undoubled quotes never make a field longer than its line: with this much room reserved
    // the scratch never moves, so the views into it stay valid for the whole line.
    scratch.clear();
    scratch.reserve(line.size());
    size_t i = 0;
    while (true) {
        std::string_view field;
        if (i < line.size() && line[i] == '"') {
            ++i;
            size_t close = line.find('"', i);
            // The first quote found closes the field if the line ends there or another character
            // follows. With "a""b" it is followed by a second quote, so the slower branch rebuilds
            // a"b in `scratch`.
            if (close != std::string_view::npos && (close + 1 >= line.size() || line[close + 1] != '"')) {
                field = line.substr(i, close - i);  // no doubled quote: the text itself
                i = close + 1;
            } else {
                // Several rebuilt fields may share `scratch` within a line; this marks where the
                // present one begins.
                const size_t from = scratch.size();
                bool closed = false;
                while (i < line.size()) {
                    char c = line[i++];
                    if (c != '"') {
                        scratch.push_back(c);
                    } else if (i < line.size() && line[i] == '"') {
                        scratch.push_back('"');
                        ++i;
                    } else {
                        closed = true;
                        break;
                    }
                }
                if (!closed) {
                    error = "line " + std::to_string(lineNumber) + ": unterminated quoted field";
                    return false;
                }
                field = std::string_view(scratch).substr(from);
            }
            if (i < line.size() && line[i] != ',') {
                error = "line " + std::to_string(lineNumber) + ": text after a closing quote";
                return false;
            }
        } else {
            size_t comma = line.find(',', i);
            size_t stop = comma == std::string_view::npos ? line.size() : comma;
            field = line.substr(i, stop - i);
            i = stop;
        }
        fields.push_back(field);
        // Here `i` stands at the line's end or on a comma. "a," therefore gives two fields, "a"
        // and an empty one, while "a" gives one.
        if (i >= line.size()) return true;
        ++i;  // the comma
        if (i == line.size()) {
            // A trailing comma ends with one more (empty) field.
            fields.emplace_back();
            return true;
        }
    }
}

}  // namespace Tovela
