// A stored script asset: script bytes, optionally enciphered with XXTEA under `LuaDecodeKey`,
// looked up among the engine's built-in assets by path. Nothing in the client uses it; it
// serves callers that keep scripts as stored assets instead of bundles.
//
// The engine has no built-in resource folder of its own, so the built-in assets are the ones
// added with `AddBuiltin` (by the app at start, or a test).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Object.h"

namespace Tovela {

class LuaAsset : public Engine::Object {
public:
    static std::shared_ptr<LuaAsset> Create(std::vector<uint8_t> data, bool encode);

    bool encode = false;
    std::vector<uint8_t> data;

    // A setting: 12 ASCII characters by default.
    static inline std::string LuaDecodeKey = "TovelaLuaKey";
    static inline const std::vector<std::string> LuaSearchingPaths = {"lua/", "lua/utility/"};

    // `data`, deciphered when `encode` is set; nothing when the cipher text is not valid.
    std::optional<std::vector<uint8_t>> GetDecodeBytes() const;
    // "a.b" is tried as a/b.lua, lua/a/b.lua, lua/utility/a/b.lua; a trailing ".lua" is cut first.
    static std::optional<std::vector<uint8_t>> Require(const std::string& luapath, const std::string& search = "",
                                                       int retry = 0);

    static void AddBuiltin(const std::string& path, std::shared_ptr<LuaAsset> asset);
    static void ClearBuiltins();

    // XXTEA in its common byte-array form: the key is zero-padded or cut to 16 bytes, the data
    // read as little-endian words whose last holds the plain length.
    static std::optional<std::vector<uint8_t>> XxteaDecrypt(const std::vector<uint8_t>& data, const std::string& key);

private:
    static std::map<std::string, std::shared_ptr<LuaAsset>>& Builtins();
};

}  // namespace Tovela
