#include "platform/media/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/engine/Log.h"
#include "platform/media/PictureDecoder.h"

namespace Engine {

namespace {

std::atomic<int> gMaxDecodeDimension{8192};

// Coordinates outside the texture follow its wrap mode, as a sampler would read them.
int Wrap(int v, int size, TextureWrapMode mode) {
    if (v >= 0 && v < size) return v;
    switch (mode) {
        case TextureWrapMode::Clamp: return std::clamp(v, 0, size - 1);
        case TextureWrapMode::Repeat: return ((v % size) + size) % size;
        case TextureWrapMode::Mirror: {
            int period = 2 * size;
            int m = ((v % period) + period) % period;
            return m < size ? m : period - 1 - m;
        }
        case TextureWrapMode::MirrorOnce: {
            int m = v < 0 ? -v - 1 : v;
            return std::min(m, size - 1);
        }
    }
    return std::clamp(v, 0, size - 1);
}

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), format_(format), mipChain_(mipChain) {
    pixels_.assign(static_cast<size_t>(width_) * height_ * bytesPerPixel(), 0);
}

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, TextureFormat format, bool mipChain) {
    return std::make_shared<Texture2D>(width, height, format, mipChain);
}

int Texture2D::maxDecodeDimension() { return gMaxDecodeDimension.load(); }

void Texture2D::SetMaxDecodeDimension(int pixels) { gMaxDecodeDimension.store(std::max(pixels, 1)); }

bool Texture2D::LoadImage(const uint8_t* data, size_t size) {
    std::optional<DecodedPicture> picture = PictureDecoder::Decode(data, size, maxDecodeDimension());
    if (!picture) return false;
    const int dw = picture->width, dh = picture->height;
    std::vector<uint8_t> pixels = std::move(picture->pixels);

    width_ = dw;
    height_ = dh;
    format_ = TextureFormat::RGBA32;
    pixels_ = std::move(pixels);
    return true;
}

Color Texture2D::GetPixel(int x, int y) const {
    x = Wrap(x, width_, wrapMode);
    y = Wrap(y, height_, wrapMode);
    const uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * bytesPerPixel();
    auto f = [](uint8_t b) { return b / 255.f; };
    switch (format_) {
        case TextureFormat::Alpha8: return {1, 1, 1, f(p[0])};
        case TextureFormat::RGB24: return {f(p[0]), f(p[1]), f(p[2]), 1};
        case TextureFormat::RGBA32: return {f(p[0]), f(p[1]), f(p[2]), f(p[3])};
    }
    return {};
}

void Texture2D::SetPixel(int x, int y, Color c) {
    x = Wrap(x, width_, wrapMode);
    y = Wrap(y, height_, wrapMode);
    uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * bytesPerPixel();
    switch (format_) {
        case TextureFormat::Alpha8: p[0] = ToByte(c.a); break;
        case TextureFormat::RGB24: p[0] = ToByte(c.r); p[1] = ToByte(c.g); p[2] = ToByte(c.b); break;
        case TextureFormat::RGBA32:
            p[0] = ToByte(c.r); p[1] = ToByte(c.g); p[2] = ToByte(c.b); p[3] = ToByte(c.a);
            break;
    }
}

void Texture2D::Apply(bool /*updateMipmaps*/) { ++applyCount_; }

}  // namespace Engine
