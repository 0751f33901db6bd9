/*
 * Lays pictures out on the first page size that takes them, copies their pixels onto it, and turns
 * pixels into PNG bytes with libspng. `Pack` sorts indices, not the pictures, and calls `Shelves`
 * for one page size after another until a layout fits. Both `Pack` and `EncodePng` take rows
 * bottom-up; the flip to top-down happens only on encoding. No state is kept between calls.
 */
#include "AtlasPacker.h"

#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>

namespace Tovela::Pack {

namespace {

struct Placement {
    int x = 0, y = 0;
};

// Places every picture on a page of w x h, or answers false.
bool Shelves(const std::vector<AtlasPicture>& pictures, const std::vector<size_t>& order, int padding, int w, int h,
             std::vector<Placement>& out) {
    // `out` is indexed like `pictures`, not like `order`, so the caller can match places to
    // pictures without undoing the sort. After a false answer it is only partly filled.
    out.assign(pictures.size(), {});
    int x = 0, y = 0, shelf = 0;
    for (size_t i : order) {
        const AtlasPicture& p = pictures[i];
        if (p.width > w) return false;
        // With w = 64, padding 2 and three pictures 30 wide, the first two land at x = 0 and 32; x
        // is then 64, and 64 + 30 > 64 opens a new shelf. The padding after the last picture may
        // hang over the edge.
        if (x > 0 && x + p.width > w) {
            y += shelf + padding;
            x = 0;
            shelf = 0;
        }
        if (y + p.height > h) return false;
        out[i] = {x, y};
        x += p.width + padding;
        shelf = std::max(shelf, p.height);
    }
    return true;
}

}  // namespace

Result<PackedAtlas> AtlasPacker::Pack(const std::vector<AtlasPicture>& pictures, int padding, int maxSize) {
    std::vector<size_t> order(pictures.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const AtlasPicture &p = pictures[a], &q = pictures[b];
        if (p.height != q.height) return p.height > q.height;
        if (p.width != q.width) return p.width > q.width;
        return p.name < q.name;
    });
    // No side of the page can be shorter than the longest picture side, so the search starts at
    // the power of two that covers it: 100 gives 128. Without pictures it stays 1.
    int side = 1;
    for (const auto& p : pictures)
        while (side < std::max(p.width, p.height)) side *= 2;
    std::vector<Placement> at;
    // Squares and 2:1 pages in order of area: s x s, 2s x s, 2s x 2s, ...
    for (int w = side, h = side; w <= maxSize; (w == h ? w *= 2 : h *= 2)) {
        if (!Shelves(pictures, order, padding, w, h, at)) continue;
        PackedAtlas page;
        page.width = w;
        page.height = h;
        // Zeros are transparent pixels, which the padding and the unused parts of the page keep.
        page.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
        for (size_t i = 0; i < pictures.size(); ++i) {
            const AtlasPicture& p = pictures[i];
            for (int row = 0; row < p.height; ++row)
                std::memcpy(&page.rgba[(static_cast<size_t>(at[i].y + row) * w + at[i].x) * 4],
                            &p.rgba[static_cast<size_t>(row) * p.width * 4], static_cast<size_t>(p.width) * 4);
            page.rects.emplace_back(static_cast<float>(at[i].x), static_cast<float>(at[i].y),
                                    static_cast<float>(p.width), static_cast<float>(p.height));
        }
        return page;
    }
    return Result<PackedAtlas>::Fail("the pictures do not fit on one page of " + std::to_string(maxSize) + "x" +
                                     std::to_string(maxSize) + " pixels; raise \"maxSize\" or split the folder");
}

Result<std::vector<uint8_t>> AtlasPacker::EncodePng(int width, int height, const std::vector<uint8_t>& rgba) {
    const size_t stride = static_cast<size_t>(width) * 4;
    // The size must match exactly, since the copies below read `height` full rows.
    if (width <= 0 || height <= 0 || rgba.size() != stride * height)
        return Result<std::vector<uint8_t>>::Fail("no pixels to encode");
    std::vector<uint8_t> topDown(rgba.size());
    for (int row = 0; row < height; ++row)
        std::memcpy(&topDown[static_cast<size_t>(row) * stride], &rgba[static_cast<size_t>(height - 1 - row) * stride],
                    stride);
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> enc(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    if (!enc) return Result<std::vector<uint8_t>>::Fail("no PNG encoder");
    spng_set_option(enc.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{static_cast<uint32_t>(width), static_cast<uint32_t>(height), 8, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA,
                   0, 0, 0};
    int rc = spng_set_ihdr(enc.get(), &ihdr);
    if (rc == 0)
        rc = spng_encode_image(enc.get(), topDown.data(), topDown.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (rc != 0) return Result<std::vector<uint8_t>>::Fail(std::string("PNG encoding failed: ") + spng_strerror(rc));
    size_t size = 0;
    int error = 0;
    // libspng hands this buffer over to the caller, who must release it with `free`; freeing the
    // context does not do it.
    std::unique_ptr<void, void (*)(void*)> png(spng_get_png_buffer(enc.get(), &size, &error), std::free);
    if (!png) return Result<std::vector<uint8_t>>::Fail(std::string("PNG encoding failed: ") + spng_strerror(error));
    const auto* bytes = static_cast<const uint8_t*>(png.get());
    return std::vector<uint8_t>(bytes, bytes + size);
}

}  // namespace Tovela::Pack
