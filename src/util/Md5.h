// MD5 digests through OpenSSL's EVP interface, as 32 lower-case hexadecimal digits.
//
// MD5 here is a content fingerprint (the version manifest compares files by it), not a
// security measure. On a system whose OpenSSL refuses MD5 (a FIPS-only configuration) every
// digest fails with a result that says so rather than giving a wrong answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "util/Result.h"

namespace Tovela {

class Md5 {
public:
    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void Update(const void* data, size_t size);
    // The digest of everything given to Update; the object is spent afterwards.
    Result<std::string> Finish();

    static Result<std::string> OfBytes(const void* data, size_t size);
    static Result<std::string> OfBytes(std::string_view bytes) { return OfBytes(bytes.data(), bytes.size()); }
    // Reads the file in large blocks; a missing or unreadable file is a failure naming the cause.
    static Result<std::string> OfFile(const std::string& path);

private:
    struct Context;
    std::unique_ptr<Context> ctx_;
};

}  // namespace Tovela
