// MD5 digests as the content build writes them (32 lower-case hexadecimal digits), of bytes in
// memory or of a file read in pieces, so verifying a large download never loads it whole.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Tovela {

class FileDigest {
public:
    static std::string Md5(std::string_view bytes);
    // None when the file cannot be read; `size` receives its length.
    static std::optional<std::string> Md5OfFile(const std::string& path, uint64_t* size = nullptr);
    // Compares digests as the manifests write them, ignoring the letter case of the hex digits.
    static bool SameDigest(std::string_view a, std::string_view b);

    // A digest fed piece by piece (a body as it arrives), so no second read is needed.
    class Md5Stream {
    public:
        Md5Stream();
        ~Md5Stream();
        Md5Stream(const Md5Stream&) = delete;
        Md5Stream& operator=(const Md5Stream&) = delete;
        void Reset();
        void Add(std::string_view bytes);
        // The digest of everything added so far; adding may go on afterwards.
        std::string Hex() const;

    private:
        struct Ctx;
        std::unique_ptr<Ctx> ctx_;
    };
};

}  // namespace Tovela
