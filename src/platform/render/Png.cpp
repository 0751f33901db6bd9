/*
 * Turns a frame into PNG bytes in memory, then puts those bytes on disk. WritePng encodes first,
 * so a frame that cannot be encoded fails before a file is touched. Failures come back as results
 * carrying a message.
 */
#include "platform/render/Png.h"

#include <spng.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace Engine {

Tovela::Result<std::vector<uint8_t>> EncodePng(const Frame& frame) {
    using R = Tovela::Result<std::vector<uint8_t>>;
    if (frame.empty()) return R::Fail("the frame is empty");
    // The smart pointer frees the encoder on each return path below.
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    if (!ctx) return R::Fail("out of memory for the PNG encoder");
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<uint32_t>(frame.width);
    ihdr.height = static_cast<uint32_t>(frame.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx.get(), &ihdr);
    std::vector<uint8_t> rgba = frame.ToStraightRgba();
    if (int err = spng_encode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE))
        return R::Fail(std::string("PNG encoding failed: ") + spng_strerror(err));
    size_t size = 0;
    int err = 0;
    // The encoder hands over ownership of this malloc'ed buffer, so it is copied into the vector
    // and released with free.
    void* png = spng_get_png_buffer(ctx.get(), &size, &err);
    if (!png) return R::Fail(std::string("PNG encoding failed: ") + spng_strerror(err));
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(png), static_cast<uint8_t*>(png) + size);
    std::free(png);
    return bytes;
}

Tovela::Status WritePng(const Frame& frame, const std::string& path) {
    auto png = EncodePng(frame);
    if (!png) return Tovela::Status::Fail(png.error());
    // A temporary in the same folder normally shares the target's file system, which rename needs.
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return Tovela::Status::Fail(path + " cannot be written");
        out.write(reinterpret_cast<const char*>(png.value().data()), static_cast<std::streamsize>(png.value().size()));
        // Closing before the test flushes buffered bytes, so a late write error shows here and not
        // after the rename. The inner scope also ends the stream before the file is moved.
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            return Tovela::Status::Fail(path + " cannot be written (disk full?)");
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        return Tovela::Status::Fail(path + " cannot be written: " + ec.message());
    }
    return {};
}

}  // namespace Engine
