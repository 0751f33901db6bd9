// The byte array of the networking layer: a plain owned vector of bytes.
//
// Arrays move between the socket threads, the pool and the main thread by value (moves keep the
// storage, so a recycled array is handed out again with the same storage). An empty array
// stands for "no array" wherever a caller could otherwise pass a null one.
#pragma once

#include <cstdint>
#include <vector>

namespace Tovela {

using ByteArray = std::vector<uint8_t>;

}  // namespace Tovela
