// Turns a Plinko outcome decided elsewhere (the landing slot, and whether the ball passes the
// bonus peg) into a random-looking path: one move per line, true = left, false = right. The
// slot `pos` counts from the left, 0 … lineCount, and equals the number of right moves.
//
//   with `hit`     the first four moves are two lefts and two rights in random order, which
//                  leads from the top peg "1_1" to the bonus peg "5_3"; the rest is shuffled
//   without `hit`  the moves are shuffled, and a path whose first four moves are two and two
//                  has one of them exchanged with a later, different move (SwapIndexLogic), so
//                  it never touches the bonus peg
//
// Both land in slot `pos`. The limits: with `hit`, 2 ≤ pos ≤ lineCount − 2; without, at least
// 4 lines and 0 ≤ pos ≤ lineCount. Inputs outside them are a script's mistake: they get an
// error line and a straight path (the rights spread evenly, so the ball follows the line from
// the top peg to the slot) to the nearest valid slot, with the first four moves left, right,
// left, right when `hit` asks for the bonus peg and the board has one to reach. No lines at
// all give an empty path.
//
// Randomness comes from the engine's seedable generator (Engine::Random): seeding it with
// Random::InitState makes every path of a run repeat exactly, which tests and the demo rely on.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Random.h"

namespace Tovela {

class PlinkoLineDataCreator {
public:
    using Path = std::vector<bool>;

    static Path GetLineData(int lineCount, int pos, bool hit);
    // Breaks a two-and-two start by exchanging one of the first four moves with the first later
    // move that differs from it; keeps the number of rights. Lists of fewer than five moves, or
    // with nothing to exchange, are left as they are.
    static Path& SwapIndexLogic(Path& list);
    // True when the first four moves hold two lefts and two rights (the path meets the bonus peg).
    static bool StartsTwoAndTwo(const Path& list);

    // A uniform in-place shuffle.
    template <class List>
    static List& Shuffle(List& list) {
        for (int n = static_cast<int>(list.size()); n >= 2; --n) {
            const int k = Engine::Random::Range(0, n);
            SwapEntries(list, static_cast<size_t>(n - 1), static_cast<size_t>(k));
        }
        return list;
    }
    // Exchanges two entries; indices outside the list are refused with an error line.
    template <class List>
    static List& SwapIndex(List& list, int index1, int index2) {
        const int n = static_cast<int>(list.size());
        if (index1 < 0 || index2 < 0 || index1 >= n || index2 >= n) {
            Engine::Log::Error("PlinkoLineDataCreator.SwapIndex(" + std::to_string(index1) + ", " + std::to_string(index2) +
                               "): a list of " + std::to_string(n) + " entries has no such index; nothing is exchanged");
            return list;
        }
        SwapEntries(list, static_cast<size_t>(index1), static_cast<size_t>(index2));
        return list;
    }

private:
    // std::swap does not take the proxies of a list of bool, and `auto` would hold a proxy (a
    // reference to the entry) rather than its value.
    template <class List>
    static void SwapEntries(List& list, size_t a, size_t b) {
        typename List::value_type held = list[a];
        list[a] = list[b];
        list[b] = held;
    }
    static Path StraightPath(int lineCount, int slot, bool hit);
};

}  // namespace Tovela
