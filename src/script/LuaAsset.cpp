/*
 * Keeps script assets in a process-wide map keyed by path and hands out their bytes. Require turns
 * a module name into a path, walks the search prefixes and decodes the first usable hit, going
 * through XxteaDecrypt when the asset is marked as encoded.
 */
#include "script/LuaAsset.h"

#include <algorithm>

namespace Tovela {

std::shared_ptr<LuaAsset> LuaAsset::Create(std::vector<uint8_t> data, bool encode) {
    struct Made : LuaAsset {};
    auto a = std::make_shared<Made>();
    a->data = std::move(data);
    a->encode = encode;
    return a;
}

std::map<std::string, std::shared_ptr<LuaAsset>>& LuaAsset::Builtins() {
    static std::map<std::string, std::shared_ptr<LuaAsset>> m;
    return m;
}

void LuaAsset::AddBuiltin(const std::string& path, std::shared_ptr<LuaAsset> asset) { Builtins()[path] = std::move(asset); }
void LuaAsset::ClearBuiltins() { Builtins().clear(); }

std::optional<std::vector<uint8_t>> LuaAsset::XxteaDecrypt(const std::vector<uint8_t>& data, const std::string& key) {
    if (data.empty()) return data;
    const size_t n = (data.size() + 3) / 4;
    std::vector<uint32_t> v(n, 0);
    for (size_t i = 0; i < data.size(); ++i) v[i / 4] |= static_cast<uint32_t>(data[i]) << ((i % 4) * 8);
    uint32_t k[4] = {0, 0, 0, 0};
    // The inner cast to uint8_t keeps a negative char from sign-extending over the other key
    // bytes.
    for (size_t i = 0; i < 16 && i < key.size(); ++i) k[i / 4] |= static_cast<uint32_t>(static_cast<uint8_t>(key[i])) << ((i % 4) * 8);
    if (n >= 2) {
        constexpr uint32_t delta = 0x9E3779B9;
        uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n);
        // Deciphering runs the rounds backwards, so sum starts at its final value, wrapping at 32
        // bits, and falls to zero. Three words give 6 + 17 = 23 rounds.
        uint32_t sum = rounds * delta;
        uint32_t y = v[0], z;
        while (rounds--) {
            uint32_t e = (sum >> 2) & 3;
            // The order matters: each word needs its left neighbour still enciphered and its right
            // one already deciphered.
            for (size_t p = n - 1; p > 0; --p) {
                z = v[p - 1];
                y = v[p] -= (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
            }
            z = v[n - 1];
            y = v[0] -= (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[e] ^ z));
            sum -= delta;
        }
    }
    int64_t m = v[n - 1];
    int64_t words = static_cast<int64_t>(n);
    // The plain bytes fill all words but the last, with at most three of padding: for n = 3, only
    // 5 to 8 pass. A wrong key usually fails here.
    if (m < 4 * words - 7 || m > 4 * words - 4) return std::nullopt;
    std::vector<uint8_t> out(static_cast<size_t>(m));
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(v[i / 4] >> ((i % 4) * 8));
    return out;
}

std::optional<std::vector<uint8_t>> LuaAsset::GetDecodeBytes() const {
    if (!encode) return data;
    return XxteaDecrypt(data, LuaDecodeKey);
}

std::optional<std::vector<uint8_t>> LuaAsset::Require(const std::string& luapath, const std::string& search, int retry) {
    if (luapath.empty()) return std::nullopt;
    std::string path = luapath;
    // Cut before dots become slashes, or "a.b.lua" would become a/b/lua.
    if (auto at = path.rfind(".lua"); at != std::string::npos) path = path.substr(0, at);
    std::replace(path.begin(), path.end(), '.', '/');
    auto& builtins = Builtins();
    if (auto it = builtins.find(search + path + ".lua"); it != builtins.end() && it->second) {
        // An asset that fails to decode doesn't end the search; the next prefix is tried.
        if (auto bytes = it->second->GetDecodeBytes()) return bytes;
    }
    if (retry < static_cast<int>(LuaSearchingPaths.size())) return Require(luapath, LuaSearchingPaths[retry], retry + 1);
    return std::nullopt;
}

}  // namespace Tovela
