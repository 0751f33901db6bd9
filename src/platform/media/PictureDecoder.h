// Decoding of picture files (PNG and JPEG only) into RGBA pixels, for Texture2D::LoadImage.
//
// Every other input, a truncated or damaged file, or a picture beyond the dimension limit gives
// nothing: the image loaders branch on that, so it must never give pixels for bytes that are not
// a picture. Checks made before any decoder sees the bytes: only the PNG and JPEG signatures
// pass; every PNG chunk must fit in the bytes present, up to the end chunk; a JPEG's Huffman
// tables must be sound; the header's size is held against the limit before any pixel memory is
// taken. Checksums inside the file (chunk CRCs, the zlib Adler-32) are not verified: bundle
// entries carry their own, and a picture with a wrong one decodes as it did before.
//
// PNG: the common files (8 bits per channel, grey, grey with alpha, RGB, RGBA or a palette,
// not interlaced) are inflated in one pass into a buffer for the whole picture, which keeps
// zlib on its fast path; small pictures spend most of their time there. Everything else PNG
// allows goes through libspng. JPEG goes through stb_image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Engine {

struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGBA, 4 bytes a pixel, rows bottom-up
};

class PictureDecoder {
public:
    // Pixels, or nothing (see the file comment). A picture beyond `maxDimension` on either side
    // is also logged as a warning.
    static std::optional<DecodedPicture> Decode(const uint8_t* data, size_t size, int maxDimension);
};

}  // namespace Engine
