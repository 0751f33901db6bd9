/*
 * Makes the list of left and right moves that brings a ball to a given slot. GetLineData checks
 * its input, answers unusable values with StraightPath, and otherwise shuffles a list that already
 * holds the right number of each move. Shuffling and swapping only reorder entries, so the landing
 * slot stays fixed while the route varies.
 */
#include "widgets/PlinkoLineDataCreator.h"

#include <algorithm>

namespace Tovela {

namespace {

constexpr int kMinLines = 4;
// The moves from the top peg to the bonus peg: two of each.
constexpr int kBonusMoves = 4;

std::string Call(int lineCount, int pos, bool hit) {
    return "PlinkoLineDataCreator.GetLineData(" + std::to_string(lineCount) + ", " + std::to_string(pos) + ", " +
           (hit ? "true" : "false") + ")";
}

// `rights` right moves spread evenly over `count` moves.
void AppendSpread(PlinkoLineDataCreator::Path& path, int count, int rights) {
    // A move is right where the running share (k + 1) × rights / count steps up, which happens
    // `rights` times in all. Count 4 with 2 rights gives left, right, left, right; count 0 adds
    // nothing and never divides.
    for (int k = 0; k < count; ++k) path.push_back((k + 1) * rights / count == k * rights / count);
}

}  // namespace

bool PlinkoLineDataCreator::StartsTwoAndTwo(const Path& list) {
    if (list.size() < static_cast<size_t>(kBonusMoves)) return false;
    const auto lefts = std::count(list.begin(), list.begin() + kBonusMoves, true);
    return lefts == kBonusMoves / 2;
}

PlinkoLineDataCreator::Path PlinkoLineDataCreator::GetLineData(int lineCount, int pos, bool hit) {
    if (lineCount < 1) {
        Engine::Log::Error(Call(lineCount, pos, hit) + ": a board without lines has no path; answering an empty path");
        return {};
    }
    // Checked before the range below: with `hit` and 3 lines, low would be 2 and high 1, and
    // std::clamp needs low <= high.
    if (lineCount < kMinLines) {
        const int slot = std::clamp(pos, 0, lineCount);
        Engine::Log::Error(Call(lineCount, pos, hit) + ": a path needs at least " + std::to_string(kMinLines) +
                           " lines; answering a straight path to slot " + std::to_string(slot));
        return StraightPath(lineCount, slot, false);
    }
    // The bonus prefix already uses two rights and two lefts, so the slot must leave room for
    // both.
    const int low = hit ? 2 : 0;
    const int high = hit ? lineCount - 2 : lineCount;
    if (pos < low || pos > high) {
        const int slot = std::clamp(pos, low, high);
        Engine::Log::Error(Call(lineCount, pos, hit) + ": " + (hit ? "a path through the bonus peg" : "a path") + " needs " +
                           std::to_string(low) + " <= pos <= " + std::to_string(high) +
                           "; answering a straight path to slot " + std::to_string(slot));
        return StraightPath(lineCount, slot, hit);
    }

    Path path;
    path.reserve(static_cast<size_t>(lineCount));
    if (hit) {
        Path prefix = {true, false, true, false};
        Shuffle(prefix);
        path = prefix;
    }
    // With 12 lines, slot 5 and `hit`, the body gets 3 rights and 5 lefts; the prefix adds two of
    // each.
    const int rights = hit ? pos - 2 : pos;
    const int lefts = lineCount - (hit ? kBonusMoves : 0) - rights;
    Path body(static_cast<size_t>(lefts), true);
    body.insert(body.end(), static_cast<size_t>(rights), false);
    Shuffle(body);
    if (!hit && StartsTwoAndTwo(body)) SwapIndexLogic(body);
    path.insert(path.end(), body.begin(), body.end());
    return path;
}

PlinkoLineDataCreator::Path& PlinkoLineDataCreator::SwapIndexLogic(Path& list) {
    const size_t n = list.size();
    if (n <= static_cast<size_t>(kBonusMoves)) return list;
    auto exchange = [&](size_t k) {
        for (size_t j = kBonusMoves; j < n; ++j) {
            // Only a differing move is worth swapping: it turns two lefts among the first four
            // into one or three.
            if (list[j] != list[k]) {
                SwapEntries(list, k, j);
                return true;
            }
        }
        return false;
    };
    if (exchange(static_cast<size_t>(Engine::Random::Range(0, kBonusMoves)))) return list;
    // The random pick fails when the later moves all equal it. In left, right, left, right, left,
    // left, index 0 finds no partner, but index 1 swaps with index 4.
    for (size_t k = 0; k < static_cast<size_t>(kBonusMoves); ++k)
        if (exchange(k)) return list;
    return list;
}

PlinkoLineDataCreator::Path PlinkoLineDataCreator::StraightPath(int lineCount, int slot, bool hit) {
    Path path;
    path.reserve(static_cast<size_t>(lineCount));
    if (hit && lineCount >= kBonusMoves) {
        path = {true, false, true, false};
        // The prefix accounts for two rights, so `slot - 2` are left for the rest.
        AppendSpread(path, lineCount - kBonusMoves, slot - 2);
    } else {
        AppendSpread(path, lineCount, slot);
    }
    return path;
}

}  // namespace Tovela
