// The CSV dialect of "versions.csv": comma-separated fields, one record per line ending in a
// line feed, no header row. A field is quoted when it is empty or holds a comma or a double
// quote; a quote inside is doubled; line breaks inside a field become one comma each.
//
// Not a general CSV library: quoted fields never span lines (the writer cannot produce one),
// and reading stops at the first empty line, which is how a manifest ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tovela {

class CsvText {
public:
    static constexpr std::string_view kBom = "\xEF\xBB\xBF";

    // Appends one field (with the separating comma when `first` is false).
    static void AppendField(std::string& out, std::string_view field, bool first);
    // Whether a field is written quoted: it is empty or holds a comma, a quote or a line break.
    static bool NeedsQuotes(std::string_view field);

    // Splits one line (without its line break) into fields: views into the line, or into
    // `scratch` for a quoted field whose quotes had to be undoubled. False on a malformed line,
    // with `error` naming line `lineNumber`.
    static bool SplitLine(std::string_view line, int lineNumber, std::vector<std::string_view>& fields,
                          std::string& scratch, std::string& error);
    // Appends a whole record and its line feed.
    static void AppendRecord(std::string& out, const std::vector<std::string_view>& fields);

    // Reads records from a whole text. A leading byte-order mark is skipped; a line may end in
    // "\r\n" as well. Unquoted empty fields are read as empty strings.
    class Reader {
    public:
        explicit Reader(std::string_view text);

        // False at the end of the text, at the first empty line, or on a malformed line (then
        // `error()` says why and names the line).
        bool Next(std::vector<std::string>& fields);
        // The same, without a string per field: each view points into the text, or into
        // `scratch` for a quoted field whose quotes had to be undoubled. The views hold until
        // the next call (or until `scratch` changes).
        bool Next(std::vector<std::string_view>& fields, std::string& scratch);
        const std::string& error() const { return error_; }
        int lineNumber() const { return line_; }

    private:
        std::vector<std::string_view> views_;
        std::string scratch_;
        std::string_view text_;
        size_t pos_ = 0;
        int line_ = 0;
        bool ended_ = false;
        std::string error_;
    };
};

}  // namespace Tovela
