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
    if (!ParseLine(line, fields)) {
        ended_ = true;
        fields.clear();
        return false;
    }
    return true;
}

bool CsvText::Reader::ParseLine(std::string_view line, std::vector<std::string>& fields) {
    size_t i = 0;
    while (true) {
        std::string field;
        if (i < line.size() && line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c != '"') {
                    field.push_back(c);
                } else if (i < line.size() && line[i] == '"') {
                    field.push_back('"');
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
            if (i < line.size() && line[i] != ',') {
                error_ = "line " + std::to_string(line_) + ": text after a closing quote";
                return false;
            }
        } else {
            size_t comma = line.find(',', i);
            size_t stop = comma == std::string_view::npos ? line.size() : comma;
            field.assign(line.substr(i, stop - i));
            i = stop;
        }
        fields.push_back(std::move(field));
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
