/*
 * Computes MD5 digests through OpenSSL's EVP interface and returns them as hexadecimal text. Bytes
 * in memory take one call, a file is fed through in pieces of up to 64 KiB, and Md5Stream keeps a
 * context open between calls for data that arrives over time. Contexts are held by unique_ptr, so
 * early returns release them too.
 */
#include "util/FileDigest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

namespace Tovela {

namespace {

struct CtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// High half first: the byte 0x3f gives "3f", and the 16 bytes of an MD5 give 32 characters.
std::string Hex(const unsigned char* digest, unsigned int len) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        out.push_back(digits[digest[i] >> 4]);
        out.push_back(digits[digest[i] & 15]);
    }
    return out;
}

}  // namespace

std::string FileDigest::Md5(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr);
    return Hex(digest, len);
}

std::optional<std::string> FileDigest::Md5OfFile(const std::string& path, uint64_t* size) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!in) return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) return std::nullopt;
    char buf[1 << 16];
    uint64_t total = 0;
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in.get())) > 0) {
        EVP_DigestUpdate(ctx.get(), buf, n);
        total += n;
    }
    // fread returns 0 at the end of the file and on an error alike; without this test a read that
    // broke off would yield the digest of a shortened file.
    if (std::ferror(in.get())) return std::nullopt;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &len);
    // Written on success alone; after a failure the caller's variable keeps its value.
    if (size) *size = total;
    return Hex(digest, len);
}

struct FileDigest::Md5Stream::Ctx {
    std::unique_ptr<EVP_MD_CTX, CtxFree> md{EVP_MD_CTX_new()};
};

// The context must be initialised before the first Add, hence the Reset here.
FileDigest::Md5Stream::Md5Stream() : ctx_(std::make_unique<Ctx>()) { Reset(); }
FileDigest::Md5Stream::~Md5Stream() = default;

void FileDigest::Md5Stream::Reset() { EVP_DigestInit_ex(ctx_->md.get(), EVP_md5(), nullptr); }

void FileDigest::Md5Stream::Add(std::string_view bytes) { EVP_DigestUpdate(ctx_->md.get(), bytes.data(), bytes.size()); }

std::string FileDigest::Md5Stream::Hex() const {
    // Finalising closes a context to further input, so the digest is taken from a copy and the
    // running one stays open.
    std::unique_ptr<EVP_MD_CTX, CtxFree> copy(EVP_MD_CTX_new());
    EVP_MD_CTX_copy_ex(copy.get(), ctx_->md.get());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(copy.get(), digest, &len);
    return Tovela::Hex(digest, len);
}

bool FileDigest::SameDigest(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace Tovela
