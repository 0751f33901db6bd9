#include "util/CsvText.h"

namespace Tovela {

void CsvText::AppendField(std::string& out, std::string_view field, bool first) {
    if (!first) out.push_back(',');
    bool quote = field.empty();
    for (char c : field) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    }
    if (!quote) {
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

void CsvText::AppendRecord(std::string& out, const std::vector<std::string_view>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) AppendField(out, fields[i], i == 0);
    out.push_back('\n');
}

CsvText::Reader::Reader(std::string_view text) : text_(text) {
    if (text_.substr(0, kBom.size()) == kBom) pos_ = kBom.size();
}

bool CsvText::Reader::Next(std::vector<std::string>& fields) {
    fields.clear();
    if (!Next(views_, scratch_)) return false;
    fields.reserve(views_.size());
    for (auto v : views_) fields.emplace_back(v);
    return true;
}

bool CsvText::Reader::Next(std::vector<std::string_view>& fields, std::string& scratch) {
    fields.clear();
    if (ended_ || pos_ >= text_.size()) {
        ended_ = true;
        return false;
    }
    size_t end = text_.find('\n', pos_);
    std::string_view line = end == std::string_view::npos ? text_.substr(pos_) : text_.substr(pos_, end - pos_);
    pos_ = end == std::string_view::npos ? text_.size() : end + 1;
    ++line_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) {
        ended_ = true;
        return false;
    }
    if (!ParseLine(line, fields, scratch)) {
        ended_ = true;
        fields.clear();
        return false;
    }
    return true;
}

bool CsvText::Reader::ParseLine(std::string_view line, std::vector<std::string_view>& fields, std::string& scratch) {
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
            if (close != std::string_view::npos && (close + 1 >= line.size() || line[close + 1] != '"')) {
                field = line.substr(i, close - i);  // no doubled quote: the text itself
                i = close + 1;
            } else {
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
                    error_ = "line " + std::to_string(line_) + ": unterminated quoted field";
                    return false;
                }
                field = std::string_view(scratch).substr(from);
            }
            if (i < line.size() && line[i] != ',') {
                error_ = "line " + std::to_string(line_) + ": text after a closing quote";
                return false;
            }
        } else {
            size_t comma = line.find(',', i);
            size_t stop = comma == std::string_view::npos ? line.size() : comma;
            field = line.substr(i, stop - i);
            i = stop;
        }
        fields.push_back(field);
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
