/*
 * Turns the JSON index of a bundle into checked asset records and back, and answers lookups among
 * them. Parse fills a local index and hands it out only once the whole list has passed, so a
 * caller gets either a complete index or nullopt with one reason. ToJson writes the member names
 * that Parse reads, leaving out those whose absence means the same. Find and FindAny differ only
 * in the ranking they hand to FindWhere, which does the name matching. The pointers they return
 * lead into the asset vector, so a later Add can invalidate them.
 */
#include "platform/bundle/BundleIndex.h"

#include <cmath>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace Engine {

namespace {

// Changes only A to Z and ignores the locale, so bytes of a UTF-8 name pass through untouched and
// names compare alike on every machine.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The length test comes first because the loop indexes both views by the size of `a`.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Returns a view into the argument, so the result lives no longer than the text behind it. A path
// that ends in a slash gives an empty name.
std::string_view FileName(std::string_view path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Cuts at the last dot only: "Ball.prefab.json" becomes "Ball.prefab". A name whose only dot is
// its first character stays whole. It expects a bare file name, since a dot in a folder name would
// be taken for an extension; FindWhere therefore applies FileName first.
std::string_view WithoutExtension(std::string_view file) {
    size_t dot = file.find_last_of('.');
    return (dot == std::string_view::npos || dot == 0) ? file : file.substr(0, dot);
}

// `error` may be null when the caller wants no reason. Parse ignores the result and returns
// nullopt itself.
bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// `out` needs room for `count` floats. On failure the first ones may already be overwritten, so
// callers use them only after a true result.
bool ReadFloats(const rapidjson::Value& v, size_t count, float* out) {
    if (!v.IsArray() || v.Size() != count) return false;
    for (rapidjson::SizeType i = 0; i < count; ++i) {
        if (!v[i].IsNumber()) return false;
        double d = v[i].GetDouble();
        // The bound is tested on the double, before narrowing, so the cast below cannot overflow
        // to infinity.
        if (!std::isfinite(d) || std::fabs(d) > 1e9) return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

// Each member is optional, and a missing one keeps the default set in BundleAssetInfo. `why` must
// not be null. On failure `info` may be half filled; Parse then drops it.
bool ReadSpriteFields(const rapidjson::Value& a, BundleAssetInfo* info, std::string* why) {
    float f[4];
    if (a.HasMember("rect")) {
        // The size tests rely on the short circuit: f[2] and f[3] are read only after ReadFloats
        // has filled them. A width or height of 0 is accepted.
        if (!ReadFloats(a["rect"], 4, f) || f[2] < 0 || f[3] < 0) {
            *why = "rect is not four numbers with a width and height of at least 0";
            return false;
        }
        info->rect = Rect(f[0], f[1], f[2], f[3]);
    }
    if (a.HasMember("pivot")) {
        if (!ReadFloats(a["pivot"], 2, f)) {
            *why = "pivot is not two numbers";
            return false;
        }
        info->pivot = {f[0], f[1]};
    }
    if (a.HasMember("pixelsPerUnit")) {
        const auto& p = a["pixelsPerUnit"];
        // Bounded like every other number here: a value beyond float range would turn into an
        // infinity that no JSON writer can put back, and a tiny one (1e-300) is above 0 as a
        // double but 0 as a float, which a sprite's size then divides by.
        const float ppu = p.IsNumber() ? static_cast<float>(p.GetDouble()) : 0.0f;
        // Testing !(ppu > 0) instead of ppu <= 0 refuses a NaN as well, because comparing with a
        // NaN is always false.
        if (!p.IsNumber() || !(ppu > 0) || p.GetDouble() > 1e9) {
            *why = "pixelsPerUnit is not a number above 0 and at most 1e9";
            return false;
        }
        info->pixelsPerUnit = ppu;
    }
    if (a.HasMember("border")) {
        if (!ReadFloats(a["border"], 4, f)) {
            *why = "border is not four numbers";
            return false;
        }
        info->border = {f[0], f[1], f[2], f[3]};
    }
    return true;
}

}  // namespace

// Stops at the first problem. `entries` is asked once for each asset that gets as far as the size
// check, so assets sharing an entry each ask for it again.
std::optional<BundleIndex> BundleIndex::Parse(std::string_view json, const EntryLookup& entries,
                                              std::string* error) {
    rapidjson::Document doc;
    // The length is passed along, so `json` needs no terminating zero. With this flag rapidjson
    // stops after the first complete value and ignores whatever follows it.
    doc.Parse<rapidjson::kParseStopWhenDoneFlag>(json.data(), json.size());
    if (doc.HasParseError()) {
        Fail(error, std::string("index is not JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()) +
                        " at offset " + std::to_string(doc.GetErrorOffset()));
        return std::nullopt;
    }
    if (!doc.IsObject()) {
        Fail(error, "index is not a JSON object");
        return std::nullopt;
    }
    // HasMember has to come before operator[], which in rapidjson asserts when the member is
    // missing. The checks below keep the same order.
    if (!doc.HasMember("format") || !doc["format"].IsInt()) {
        Fail(error, "index has no format number");
        return std::nullopt;
    }
    int format = doc["format"].GetInt();
    if (format != kFormat) {
        Fail(error, "index format " + std::to_string(format) + " is not understood (expected " +
                        std::to_string(kFormat) + ")");
        return std::nullopt;
    }
    BundleIndex index;
    // The bundle name is optional; without it the index keeps an empty one.
    if (doc.HasMember("bundle")) {
        if (!doc["bundle"].IsString()) {
            Fail(error, "index: bundle name is not a string");
            return std::nullopt;
        }
        index.bundleName_.assign(doc["bundle"].GetString(), doc["bundle"].GetStringLength());
    }
    if (!doc.HasMember("assets") || !doc["assets"].IsArray()) {
        Fail(error, "index has no asset list");
        return std::nullopt;
    }
    const auto& list = doc["assets"];
    index.assets_.reserve(list.Size());
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
        const auto& a = list[i];
        // Until the name is known, messages can only give the position, counted from 0. After that
        // the name replaces it.
        std::string where = "index asset #" + std::to_string(i);
        if (!a.IsObject() || !a.HasMember("name") || !a["name"].IsString() ||
            a["name"].GetStringLength() == 0) {
            Fail(error, where + " has no name");
            return std::nullopt;
        }
        BundleAssetInfo info;
        info.name.assign(a["name"].GetString(), a["name"].GetStringLength());
        where = "index asset \"" + info.name + "\"";
        // A missing kind, one that is not a string and one ParseAssetKind does not know all leave
        // this empty and share one message.
        std::optional<AssetKind> kind;
        if (a.HasMember("kind") && a["kind"].IsString()) kind = ParseAssetKind(a["kind"].GetString());
        if (!kind) {
            Fail(error, where + " has no known kind");
            return std::nullopt;
        }
        info.kind = *kind;
        if (!a.HasMember("entry") || !a["entry"].IsString() || a["entry"].GetStringLength() == 0) {
            Fail(error, where + " names no archive entry");
            return std::nullopt;
        }
        info.entry.assign(a["entry"].GetString(), a["entry"].GetStringLength());
        if (info.entry == kEntryName) {
            Fail(error, where + " points at the index itself");
            return std::nullopt;
        }
        // IsUint64 also refuses negative numbers and fractions.
        if (!a.HasMember("size") || !a["size"].IsUint64()) {
            Fail(error, where + " has no size");
            return std::nullopt;
        }
        info.size = a["size"].GetUint64();
        // Calling an empty std::function would throw, so without a lookup each entry counts as
        // missing and an index with assets is refused.
        std::optional<uint64_t> actual = entries ? entries(info.entry) : std::optional<uint64_t>{};
        if (!actual) {
            Fail(error, where + " names entry \"" + info.entry + "\", which the archive does not hold");
            return std::nullopt;
        }
        if (*actual != info.size) {
            Fail(error, where + " claims " + std::to_string(info.size) + " bytes but entry \"" +
                            info.entry + "\" holds " + std::to_string(*actual));
            return std::nullopt;
        }
        // The picture fields are read for sprites only; on other kinds they are ignored, even when
        // malformed.
        if (info.kind == AssetKind::Sprite) {
            std::string why;
            if (!ReadSpriteFields(a, &info, &why)) {
                Fail(error, where + ": " + why);
                return std::nullopt;
            }
        }
        if (info.kind == AssetKind::AudioClip && a.HasMember("loadType")) {
            const auto& t = a["loadType"];
            std::string_view type = t.IsString() ? std::string_view(t.GetString(), t.GetStringLength()) : "";
            if (type != "streaming" && type != "decompressOnLoad") {
                Fail(error, where + ": loadType is not \"streaming\" or \"decompressOnLoad\"");
                return std::nullopt;
            }
            info.streaming = type == "streaming";
        }
        // Only a match of both full name and kind is a duplicate. "Ball" and "ball" as two sprites
        // are refused, while a texture and a sprite may both be called "Ball". Equal file names in
        // different folders pass too; FindWhere settles those by rank and order.
        for (const auto& other : index.assets_) {
            if (other.kind == info.kind && EqualsIgnoreCase(other.name, info.name)) {
                Fail(error, where + " is listed twice as " + AssetKindName(info.kind));
                return std::nullopt;
            }
        }
        // The order of the JSON list is kept, because FindWhere uses it to break ties.
        index.assets_.push_back(std::move(info));
    }
    return index;
}

// Writes the assets in their present order and checks nothing, so records that came through Add
// are first tested when Parse reads the text back.
std::string BundleIndex::ToJson() const {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    auto floats = [&w](std::initializer_list<float> values) {
        w.StartArray();
        for (float v : values) w.Double(v);
        w.EndArray();
    };
    w.StartObject();
    w.Key("format");
    w.Int(kFormat);
    w.Key("bundle");
    w.String(bundleName_.c_str(), static_cast<rapidjson::SizeType>(bundleName_.size()));
    w.Key("assets");
    w.StartArray();
    for (const auto& a : assets_) {
        w.StartObject();
        w.Key("name");
        w.String(a.name.c_str(), static_cast<rapidjson::SizeType>(a.name.size()));
        w.Key("kind");
        w.String(AssetKindName(a.kind));
        w.Key("entry");
        w.String(a.entry.c_str(), static_cast<rapidjson::SizeType>(a.entry.size()));
        w.Key("size");
        w.Uint64(a.size);
        if (a.kind == AssetKind::Sprite) {
            // An absent rectangle must stay absent: writing zeros would turn "the whole picture"
            // into an empty area.
            if (a.rect) {
                w.Key("rect");
                floats({a.rect->x, a.rect->y, a.rect->width, a.rect->height});
            }
            w.Key("pivot");
            floats({a.pivot.x, a.pivot.y});
            w.Key("pixelsPerUnit");
            w.Double(a.pixelsPerUnit);
            w.Key("border");
            floats({a.border.x, a.border.y, a.border.z, a.border.w});
        }
        // Loading whole is what Parse assumes without this member, so only streaming needs
        // writing.
        if (a.kind == AssetKind::AudioClip && a.streaming) {
            w.Key("loadType");
            w.String("streaming");
        }
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return std::string(out.GetString(), out.GetSize());
}

// `rank` answers 0 for an asset that must not be returned and a higher number for a better fit.
// Asked for "Ball", an asset "ui/Ball.prefab" is compared as "ui/Ball.prefab", then "Ball.prefab",
// then "Ball", and matches in the third pass. A request containing a slash can match only in the
// first pass, since the later ones strip the folders.
const BundleAssetInfo* BundleIndex::FindWhere(
    std::string_view name, const std::function<int(const BundleAssetInfo&)>& rank) const {
    // Three passes, from the most to the least specific form of the name.
    for (int step = 0; step < 3; ++step) {
        const BundleAssetInfo* best = nullptr;
        int bestRank = 0;
        for (const auto& a : assets_) {
            std::string_view candidate = a.name;
            if (step >= 1) candidate = FileName(candidate);
            if (step == 2) candidate = WithoutExtension(candidate);
            if (!EqualsIgnoreCase(candidate, name)) continue;
            int r = rank(a);
            // The strict comparison keeps the earliest asset among equals: ranks 1, 2, 2 select
            // the second asset.
            if (r > bestRank) {
                best = &a;
                bestRank = r;
            }
        }
        // A match ends the search at this step, so an asset that merely serves the kind under its
        // full name beats one of the exact kind found only by its short name.
        if (best) return best;
    }
    return nullptr;
}

const BundleAssetInfo* BundleIndex::Find(std::string_view name, AssetKind kind) const {
    return FindWhere(name, [kind](const BundleAssetInfo& a) {
        if (a.kind == kind) return 2;
        return AssetKindServes(a.kind, kind) ? 1 : 0;
    });
}

// With the same rank for each asset, the first match in index order wins.
const BundleAssetInfo* BundleIndex::FindAny(std::string_view name) const {
    return FindWhere(name, [](const BundleAssetInfo&) { return 1; });
}

}  // namespace Engine
