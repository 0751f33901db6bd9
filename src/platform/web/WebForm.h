// A form for a POST request: named text fields, sent url-encoded.
//
// Fields keep the order in which they were added, and a name may repeat (both are sent). The
// body is "application/x-www-form-urlencoded": names and values escaped with `Escape`, joined by
// "=" and "&". Multipart bodies (file uploads) are not offered; nothing in the client sends them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

class WebForm {
public:
    void AddField(std::string name, std::string value);

    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
    bool empty() const { return fields_.empty(); }

    // The encoded body, "a=1&b=x+y".
    std::string data() const;
    // The Content-Type this body is sent with.
    static constexpr const char* contentType = "application/x-www-form-urlencoded";

    // Form escaping of one name or value: a space becomes "+", ASCII letters, digits and
    // - _ . * stay, every other byte of the UTF-8 text becomes %XX (upper-case hex). Characters
    // of `alsoPlain` stay as well (a caller whose peer expects more of them left plain).
    static std::string Escape(std::string_view text, std::string_view alsoPlain = {});

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace Engine
