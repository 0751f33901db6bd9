/*
 * Feeds bytes into an OpenSSL digest context and turns the outcome into hexadecimal text. The
 * constructor, Update and Finish share one context and one error text: a failure in the first two
 * is recorded there, later updates are then skipped and Finish reports it, so a caller checks only
 * the final result. OfBytes and OfFile run that same sequence on a fresh object.
 */
#include "util/Md5.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <unistd.h>
#include <vector>

namespace Tovela {

namespace {

// Takes one code from the thread's OpenSSL error queue and clears the rest, so that a stale entry
// is not blamed for a later failure. With an empty queue `what` stands alone.
std::string OpenSslError(const char* what) {
    unsigned long code = ERR_get_error();
    if (!code) return what;
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    ERR_clear_error();
    return std::string(what) + ": " + buffer;
}

// Fetched once: looking the algorithm up per digest costs more than hashing a small file.
const EVP_MD* Algorithm() {
    // The static keeps a null result as well, so a failed fetch is not tried again in this
    // process.
    static EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return md;
}

}  // namespace

struct Md5::Context {
    EVP_MD_CTX* ctx = nullptr;
    std::string error;
};

Md5::Md5() : ctx_(std::make_unique<Context>()) {
    const EVP_MD* md = Algorithm();
    if (!md) {
        ctx_->error = OpenSslError("MD5 is not available from OpenSSL");
        return;
    }
    ctx_->ctx = EVP_MD_CTX_new();
    if (!ctx_->ctx || EVP_DigestInit_ex(ctx_->ctx, md, nullptr) != 1)
        ctx_->error = OpenSslError("MD5 cannot be started");
}

Md5::~Md5() {
    if (ctx_->ctx) EVP_MD_CTX_free(ctx_->ctx);
}

void Md5::Update(const void* data, size_t size) {
    if (!ctx_->error.empty() || size == 0) return;
    if (EVP_DigestUpdate(ctx_->ctx, data, size) != 1) ctx_->error = OpenSslError("MD5 update failed");
}

Result<std::string> Md5::Finish() {
    if (!ctx_->error.empty()) return Result<std::string>::Fail(ctx_->error);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx_->ctx, digest, &length) != 1)
        return Result<std::string>::Fail(OpenSslError("MD5 could not be finished"));
    static const char* hex = "0123456789abcdef";
    std::string out(length * 2, '0');
    for (unsigned int i = 0; i < length; ++i) {
        // High four bits first: byte 0x3f becomes '3', then 'f'.
        out[2 * i] = hex[digest[i] >> 4];
        out[2 * i + 1] = hex[digest[i] & 15];
    }
    return out;
}

Result<std::string> Md5::OfBytes(const void* data, size_t size) {
    Md5 md5;
    md5.Update(data, size);
    return md5.Finish();
}

Result<std::string> Md5::OfFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Result<std::string>::Fail(path + ": " + std::strerror(errno));
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    Md5 md5;
    // One block per thread, reused: allocating a megabyte per file would cost more than small
    // files take to hash.
    thread_local std::vector<unsigned char> block(1 << 20);
    while (true) {
        ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            // Built before the close, which may overwrite errno.
            std::string why = path + ": " + std::strerror(errno);
            ::close(fd);
            return Result<std::string>::Fail(why);
        }
        // Only 0 marks the end of the file; a read shorter than the block is hashed as it is and
        // the loop goes on.
        if (n == 0) break;
        md5.Update(block.data(), static_cast<size_t>(n));
    }
    ::close(fd);
    return md5.Finish();
}

}  // namespace Tovela
