// The Plinko board: its geometry and links, the paths that reach a chosen slot (and the bonus
// peg exactly when asked) over many seeds and on every board size, the answer to inputs
// outside the limits, and balls travelling peg by peg with their speed profile, flashes,
// callbacks, pool, scale and pause rules.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "BoardsFixture.h"
#include "platform/engine/Log.h"
#include "widgets/PlinkoLineDataCreator.h"

using namespace Engine;

namespace Tovela {
namespace {

using Path = PlinkoLineDataCreator::Path;
using Test::Near;

// A true entry is a move to the left, so the false entries are the moves to the right. Each of
// them shifts the ball one slot on, which makes their count the slot where the path ends, with
// slot 0 at the far left.
int Rights(const Path& p) { return static_cast<int>(std::count(p.begin(), p.end(), false)); }

// Spells a path as letters, so that paths can be collected in a set of strings, compared with
// literals and printed in failure messages.
std::string Text(const Path& p) {
    std::string s;
    for (bool left : p) s += left ? 'L' : 'R';
    return s;
}

using PlinkoTest = Test::LoggedBoardsTest;

TEST_F(PlinkoTest, EightLinesStandCentredLineUnderLineWithTheBonusPegInTheMiddleOfLineFive) {
    PlinkoCreator* board = Board(8);
    // The doubled scale must not carry over to the pegs; the loop below expects scale 1 on those
    // it looks up.
    board->nodeTemplate->transform()->SetLocalScale({2, 2, 2});
    ASSERT_TRUE(board->Create());
    Transform* pegs = board->ItemParent.Get();
    // 1 + 2 + … + 8 pegs.
    ASSERT_EQ(pegs->childCount(), 36);
    EXPECT_EQ(board->areaHight, 1000);

    // In a peg, column holds the line and row the position within that line, both counted from 1:
    // peg 8_4 has column 8 and row 4.
    struct Peg {
        const char* name;
        float x, y;
        int column, row;
    };
    // Lines lie 100 apart and pegs 200 apart, with line L starting at x = -100 * (L - 1). Peg 8_4
    // is thus at x = -700 + 3 * 200 = -100 and y = 500 - 7 * 100 = -200.
    const Peg expected[] = {
        {"1_1", 0, 500, 1, 1},     {"2_1", -100, 400, 2, 1}, {"2_2", 100, 400, 2, 2}, {"5_1", -400, 100, 5, 1},
        {"5_3", 0, 100, 5, 3},     {"5_5", 400, 100, 5, 5},  {"8_1", -700, -200, 8, 1}, {"8_4", -100, -200, 8, 4},
        {"8_8", 700, -200, 8, 8},
    };
    for (const Peg& p : expected) {
        SCOPED_TRACE(p.name);
        Transform* t = pegs->Find(p.name);
        ASSERT_TRUE(t);
        EXPECT_TRUE(Near(t->localPosition(), {p.x, p.y, 0}));
        EXPECT_TRUE(Near(t->localScale(), {1, 1, 1}));
        auto* node = t->GetComponent<PlinkoNode>();
        EXPECT_EQ(node->column, p.column);
        EXPECT_EQ(node->row, p.row);
        EXPECT_EQ(node->isSpecial, std::string(p.name) == "5_3");
    }
    // Line L holds L pegs, in child order line by line.
    for (int line = 1, child = 0; line <= 8; ++line)
        for (int pos = 1; pos <= line; ++pos, ++child)
            EXPECT_EQ(pegs->GetChild(child)->gameObject()->name(), PlinkoCreator::NodeName(line, pos));

    // The board keeps the bonus peg twice, as a transform and as its PlinkoSpecialNode component,
    // and both must belong to the same peg.
    EXPECT_EQ(board->special.Get(), pegs->Find("5_3"));
    EXPECT_EQ(board->specailNode.Get(), pegs->Find("5_3")->GetComponent<PlinkoSpecialNode>());
    EXPECT_EQ(board->GetFirstNode(), pegs->Find("1_1")->GetComponent<PlinkoNode>());

    auto node = [&](const char* name) { return pegs->Find(name)->GetComponent<PlinkoNode>(); };
    // A move to the left keeps the position number on the next line, a move to the right adds one:
    // 7_3 leads to 8_3 or 8_4.
    EXPECT_EQ(node("1_1")->GetNext(true), node("2_1"));
    EXPECT_EQ(node("1_1")->GetNext(false), node("2_2"));
    EXPECT_EQ(node("7_3")->GetNext(true), node("8_3"));
    EXPECT_EQ(node("7_3")->GetNext(false), node("8_4"));
    // Pegs of the last line have no successor in either direction. A walk along the links
    // recognises by this that it has left the board.
    for (int pos = 1; pos <= 8; ++pos) {
        EXPECT_FALSE(node(PlinkoCreator::NodeName(8, pos).c_str())->GetNext(true));
        EXPECT_FALSE(node(PlinkoCreator::NodeName(8, pos).c_str())->GetNext(false));
    }
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());

    // No frame runs between Clear and the checks, so the pegs must be gone at once and the
    // references to them must read as none.
    board->Clear();
    EXPECT_EQ(pegs->childCount(), 0);
    EXPECT_FALSE(board->GetFirstNode());
    EXPECT_FALSE(board->specailNode);
}

TEST_F(PlinkoTest, ABoardWithoutItsTemplateOrAPegMissingSaysSo) {
    PlinkoCreator* bare = Board(8);
    bare->nodeTemplate = nullptr;
    Status s = bare->Create();
    EXPECT_FALSE(s);
    EXPECT_NE(s.error().find("PlinkoCreator 'Board': Create needs ItemParent and template"), std::string::npos) << s.error();
    // A refused Create leaves no pegs behind.
    EXPECT_EQ(bare->ItemParent->childCount(), 0);

    PlinkoCreator* board = Board(3);
    ASSERT_TRUE(board->Create());
    // Peg 3_2 is the right successor of 2_1 and also the left successor of 2_2, so its loss has to
    // be reported twice. It is destroyed immediately because CreateLink looks for it on the very
    // next line.
    Object::DestroyImmediate(board->ItemParent->Find("3_2")->gameObject());
    board->CreateLink();
    EXPECT_TRUE(log->Contains("PlinkoCreator 'Board': peg 2_1 has no successor 3_2 on the board"));
    EXPECT_TRUE(log->Contains("PlinkoCreator 'Board': peg 2_2 has no successor 3_2 on the board"));
}

// One request for a path. pos counts slots from 0 to lineCount, one slot more than there are
// lines, and hit tells whether the path must pass the bonus peg.
struct PathCase {
    int lineCount, pos;
    bool hit;
};

// The bonus peg 5_3 is reached after four moves, and its position 3 is 1 plus the moves to the
// right. A path therefore meets it exactly when its first four moves are two left and two right,
// which is what StartsTwoAndTwo is compared with here.
TEST_F(PlinkoTest, PathsLandInTheAskedSlotAndMeetTheBonusPegExactlyWhenAsked) {
    // Slots 2 and 6 on 8 lines are the outermost ones a bonus path can reach: after two and two,
    // the other four moves all go left or all go right.
    const PathCase cases[] = {{8, 3, true}, {8, 4, false}, {8, 0, false}, {8, 8, false}, {8, 2, true}, {8, 6, true},
                              {16, 2, true}, {12, 6, false}, {4, 2, false}, {5, 1, false}};
    for (const PathCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lineCount << ", " << c.pos << ", " << c.hit);
        std::set<std::string> seen;
        for (uint32_t seed = 0; seed < 300; ++seed) {
            Random::InitState(seed);
            Path p = PlinkoLineDataCreator::GetLineData(c.lineCount, c.pos, c.hit);
            ASSERT_EQ(p.size(), static_cast<size_t>(c.lineCount));
            ASSERT_EQ(Rights(p), c.pos) << Text(p);
            // 4 lines to slot 2: every such path starts two and two, there is nothing to swap.
            if (c.lineCount > 4) {
                ASSERT_EQ(PlinkoLineDataCreator::StartsTwoAndTwo(p), c.hit) << Text(p);
            }
            seen.insert(Text(p));
        }
        // The outer slots need every move in the same direction, so only a single path leads
        // there.
        const bool onlyOne = c.pos == 0 || c.pos == c.lineCount || (c.hit && (c.pos == 2 || c.pos == c.lineCount - 2) && c.lineCount == 4);
        if (!onlyOne) {
            // The tightest case is slot 1 on 5 lines, where the one move to the right can stand in
            // five places, so five different paths exist in all.
            EXPECT_GT(seen.size(), 3u) << "the paths look random";
        }
    }
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());

    // The engine's seed makes a run repeat exactly.
    Random::InitState(42);
    // Both calls start from the same random state, so the second must draw the same numbers in the
    // same order.
    Path a = PlinkoLineDataCreator::GetLineData(12, 5, true);
    Random::InitState(42);
    EXPECT_EQ(PlinkoLineDataCreator::GetLineData(12, 5, true), a);
}

TEST_F(PlinkoTest, InputsOutsideTheLimitsGetAnErrorAndAStraightPathToTheNearestValidSlot) {
    // A null path marks an input inside the limits, for which no error may be logged. The error
    // text is searched for as a part of the message, so a case may give just its beginning or
    // middle.
    struct Case {
        PathCase in;
        const char* path;
        const char* error;
    };
    // A request for the bonus peg is answered with LRLR, which is two and two, followed by moves
    // in one direction. For {8, 7, true} the slot becomes 6: two moves to the right in LRLR and
    // four after it. Below 4 lines the bonus request has no effect, and the slot is only limited
    // to the line count, as 5 becomes 2 on 2 lines.
    const Case cases[] = {
        {{8, 1, true}, "LRLRLLLL",
         "PlinkoLineDataCreator.GetLineData(8, 1, true): a path through the bonus peg needs 2 <= pos <= 6; answering a straight path to slot 2"},
        {{8, 7, true}, "LRLRRRRR", "GetLineData(8, 7, true): a path through the bonus peg needs 2 <= pos <= 6; answering a straight path to slot 6"},
        {{10, 5, true}, nullptr, nullptr},
        {{8, -1, false}, "LLLLLLLL", "GetLineData(8, -1, false): a path needs 0 <= pos <= 8; answering a straight path to slot 0"},
        {{8, 9, false}, "RRRRRRRR", "GetLineData(8, 9, false): a path needs 0 <= pos <= 8; answering a straight path to slot 8"},
        {{12, 20, true}, "LRLRRRRRRRRR", "GetLineData(12, 20, true): a path through the bonus peg needs 2 <= pos <= 10"},
        {{3, 1, false}, "LLR", "GetLineData(3, 1, false): a path needs at least 4 lines; answering a straight path to slot 1"},
        {{3, 2, true}, "LRR", "GetLineData(3, 2, true): a path needs at least 4 lines; answering a straight path to slot 2"},
        {{2, 5, false}, "RR", "GetLineData(2, 5, false): a path needs at least 4 lines; answering a straight path to slot 2"},
        {{0, 0, false}, "", "GetLineData(0, 0, false): a board without lines has no path; answering an empty path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.in.lineCount << ", " << c.in.pos << ", " << c.in.hit);
        // Emptied for each case, so that the count of errors below belongs to this call alone.
        log->Clear();
        Path p = PlinkoLineDataCreator::GetLineData(c.in.lineCount, c.in.pos, c.in.hit);
        if (!c.path) {
            EXPECT_TRUE(log->Texts(LogLevel::Error).empty()) << "inside the limits";
            continue;
        }
        EXPECT_EQ(Text(p), c.path);
        // One message even where two limits are broken at once, as with slot 5 on 2 lines.
        ASSERT_EQ(log->Texts(LogLevel::Error).size(), 1u);
        EXPECT_NE(log->Texts(LogLevel::Error)[0].find(c.error), std::string::npos) << log->Texts(LogLevel::Error)[0];
    }
    // Between the ends a straight path follows the line from the top peg to the slot.
    log->Clear();
    EXPECT_EQ(Text(PlinkoLineDataCreator::GetLineData(3, 3, false)), "RRR");
}

// SwapIndexLogic turns a path through the bonus peg into one that avoids it. It exchanges one of
// the first four moves with a later, different one, so the number of moves to the right, and with
// it the slot, stays the same.
TEST_F(PlinkoTest, TheSwapBreaksATwoAndTwoStartAndKeepsTheSlot) {
    struct Case {
        Path in;
        bool changes;
    };
    // In the second case, LLRRLL, only lefts follow the first four moves. The exchange must bring
    // one of them forward for an R, which leaves three lefts and one right at the start and still
    // two rights in total.
    const Case cases[] = {
        {{true, false, true, false}, false},               // four moves: nothing after them
        {{true, true, false, false, true, true}, true},    // a later move differs
        {{false, true, false, true, false, false, false}, true},
        {{true, true, true, true, true, true}, false},     // nothing differs
    };
    for (uint32_t seed = 0; seed < 50; ++seed) {
        Random::InitState(seed);
        for (const Case& c : cases) {
            // Works on a copy, since the same input is used again for every seed and compared with
            // the result.
            Path p = c.in;
            PlinkoLineDataCreator::SwapIndexLogic(p);
            EXPECT_EQ(Rights(p), Rights(c.in));
            if (!c.changes) {
                EXPECT_EQ(p, c.in);
                continue;
            }
            EXPECT_FALSE(PlinkoLineDataCreator::StartsTwoAndTwo(p)) << Text(c.in) << " -> " << Text(p);
            // Exchanging two different entries changes exactly two places. An exchange within the
            // first four moves would also give 2, but would keep the two and two start that is
            // ruled out above.
            int moved = 0;
            for (size_t i = 0; i < p.size(); ++i) moved += p[i] != c.in[i];
            EXPECT_EQ(moved, 2) << "one exchange";
        }
    }
    std::vector<int> list = {1, 2, 3};
    PlinkoLineDataCreator::SwapIndex(list, 0, 2);
    EXPECT_EQ(list, (std::vector<int>{3, 2, 1}));
    // Index 3 is one past the end of three entries. The call must leave the list as the first
    // exchange made it and only log the error.
    PlinkoLineDataCreator::SwapIndex(list, 1, 3);
    EXPECT_EQ(list, (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(log->Contains("PlinkoLineDataCreator.SwapIndex(1, 3): a list of 3 entries has no such index; nothing is exchanged"));
}

// Walks each generated path through a real board's links: where it leaves the board, and
// whether it met the bonus peg.
TEST_F(PlinkoTest, OnEveryBoardFrom4To16LinesEveryGeneratedPathLandsWhereAsked) {
    // Seeded once for all boards: the random state runs on from path to path, so a failure comes
    // back only when the same loops run before it.
    Random::InitState(7);
    for (int lines = 4; lines <= 16; ++lines) {
        PlinkoCreator* board = Board(lines);
        ASSERT_TRUE(board->Create());
        PlinkoNode* first = board->GetFirstNode();
        for (int pos = 0; pos <= lines; ++pos) {
            for (bool hit : {false, true}) {
                // A bonus path has two moves to the right among its first four, so it cannot end
                // below slot 2. The remaining lines - 4 moves add at most that many, which makes
                // lines - 2 the highest slot. With 4 lines only slot 2 is left.
                if (hit && (pos < 2 || pos > lines - 2)) continue;
                for (int n = 0; n < 1000; ++n) {
                    Path path = PlinkoLineDataCreator::GetLineData(lines, pos, hit);
                    ASSERT_EQ(path.size(), static_cast<size_t>(lines));
                    PlinkoNode* node = first;
                    PlinkoNode* last = nullptr;
                    bool bonus = false;
                    for (bool left : path) {
                        ASSERT_TRUE(node) << "left the board early: " << Text(path);
                        // The peg is looked at before the move that leaves it, so the peg of the
                        // last line counts as well.
                        bonus = bonus || node->isSpecial;
                        last = node;
                        node = node->GetNext(left);
                    }
                    ASSERT_FALSE(node) << "still on the board: " << Text(path);
                    // Positions count from 1 and slots from 0. Leaving 8_3 to the left gives slot
                    // 2, to the right slot 3.
                    const int slot = last->row - 1 + (path.back() ? 0 : 1);
                    ASSERT_EQ(slot, pos) << lines << " lines, " << Text(path);
                    // With 4 lines there is no fifth line and so no bonus peg to meet.
                    if (lines >= 5) {
                        ASSERT_EQ(bonus, hit) << lines << " lines, " << Text(path);
                    }
                }
            }
        }
        Object::DestroyImmediate(board->gameObject());
    }
    EXPECT_TRUE(log->Texts(LogLevel::Error).empty());
}

// Collects the callbacks of one launch in the order they come, each as its name and the ball's id,
// such as "hit 1".
struct Launch {
    std::vector<std::string> events;
    PlinkoBall::Callback Record(const char* what) {
        // The callback keeps a pointer to this Launch and to the given text, so both must live
        // until the ball has finished. The test below waits for that before its Launch goes out of
        // scope.
        return [this, what](int id) { events.push_back(std::string(what) + " " + std::to_string(id)); };
    }
};

TEST_F(PlinkoTest, ABallTouchesOnePegPerLineCallsBackAndLandsInItsSlot) {
    PlinkoCreator* board = Board(8);
    // Switched off on the template before Create, so that the pegs start dark and an active flash
    // later proves a touch.
    board->nodeTemplate->bink->gameObject()->SetActive(false);
    ASSERT_TRUE(board->Create());
    PlinkonBallCreator* launcher = board->ballCreator.Get();
    launcher->moveSpeed = 600;
    const PathCase cases[] = {{8, 3, true}, {8, 5, false}, {8, 0, false}, {8, 8, false}};
    for (const PathCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pos << ", " << c.hit);
        Launch launch;
        const int id = launcher->RunBall(8, board, false, c.pos, c.hit, launch.Record("hit"), launch.Record("bonus"),
                                         launch.Record("done"));
        PlinkoBall* ball = launcher->balls.back().Get();
        ASSERT_TRUE(ball);
        EXPECT_EQ(ball->ballId, id);
        // The path is random, so it is read from the ball itself. The copy serves below to work
        // out which pegs should have flashed.
        const Path path = ball->leftRightData;
        ASSERT_TRUE(FramesUntil([&] { return !ball->move; }));

        std::vector<std::string> expected;
        for (int line = 1; line <= 8; ++line)
            expected.push_back(std::string(line == 5 && c.hit ? "bonus " : "hit ") + std::to_string(id));
        expected.push_back("done " + std::to_string(id));
        EXPECT_EQ(launch.events, expected);
        EXPECT_FALSE(ball->gameObject()->activeSelf());
        EXPECT_EQ(Tovela::Test::SlotAt(ball->transform()->position().x, 8), c.pos);

        // Exactly the pegs of the path flashed.
        std::set<std::string> flashed, walked;
        for (int i = 0; i < board->ItemParent->childCount(); ++i) {
            auto* peg = board->ItemParent->GetChild(i)->GetComponent<PlinkoNode>();
            if (peg->bink->gameObject()->activeSelf()) flashed.insert(peg->gameObject()->name());
            // Dark again for the next case, which runs on the same board.
            peg->bink->gameObject()->SetActive(false);
        }
        PlinkoNode* node = board->GetFirstNode();
        for (bool left : path) {
            walked.insert(node->gameObject()->name());
            node = node->GetNext(left);
        }
        EXPECT_EQ(flashed, walked);
    }
    EXPECT_EQ(launcher->balls.size(), 1u) << "the idle ball is reused";
}

// Two pegs built by hand, with waypoints on a straight line, so that the distance between two
// positions is the length of the way travelled.
TEST_F(PlinkoTest, TheSpeedFollowsTheWaypointIndex) {
    // Peg A: seven waypoints 12 apart along x; peg B below-left: its first waypoint 12 further.
    auto* a = GameObject::Create("A")->AddComponent<PlinkoNode>();
    auto* b = GameObject::Create("B")->AddComponent<PlinkoNode>();
    for (int i = 0; i < 7; ++i) {
        auto* w = GameObject::Create("a" + std::to_string(i));
        w->transform()->SetPosition({12.f * static_cast<float>(i), 0, 0});
        a->leftLines.emplace_back(w);
    }
    for (int i = 0; i < 2; ++i) {
        auto* w = GameObject::Create("b" + std::to_string(i));
        w->transform()->SetPosition({84.f + 12.f * static_cast<float>(i), 0, 0});
        b->leftLines.emplace_back(w);
    }
    // Both moves go left, so only this link is needed. B has no successor, and the run ends after
    // its waypoints.
    a->nextLeft = b;
    auto* ball = GameObject::Create("Ball")->AddComponent<PlinkoBall>();
    ball->SetRunData({true, true});
    int hits = 0, done = 0;
    ball->Run(60, a, [&](int) { ++hits; }, nullptr, [&](int) { ++done; });
    EXPECT_TRUE(Near(ball->transform()->position(), {0, 0, 0}));

    std::set<int> indices;
    // The frame limit ends the loop for a ball that never arrives. Index and target are read
    // before the frame, because the frame itself may move them on to the next waypoint.
    for (int frame = 0; frame < 1000 && ball->move; ++frame) {
        const int index = ball->ballLineIndex;
        const Vector3 before = ball->transform()->position();
        const float remaining = Vector3::Distance(before, ball->targetPosition);
        Frames(1);
        const float moved = Vector3::Distance(ball->transform()->position(), before);
        // 60 units per second at 60 frames per second make one unit per frame, times the factor: 3
        // units towards waypoint 0, but 0.3 towards waypoint 2, where 12 units take about 40
        // frames. The ball stops at a waypoint nearer than its step and does not carry the rest
        // over, hence the minimum.
        const float step = 60.f * PlinkoBall::SpeedFactor(index) / 60.f;
        ASSERT_NEAR(moved, std::min(step, remaining), 1e-3f) << "frame " << frame << ", waypoint " << index;
        indices.insert(index);
    }
    // The index starts again at 0 on peg B, so B adds no new value to the set.
    EXPECT_EQ(indices, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(hits, 2) << "a touch per peg";
    EXPECT_EQ(done, 1);
    // Slowest towards waypoint 2, then faster up to waypoint 5; from 6 on the factor stays at 1.
    const float factors[] = {3, 2, 0.3f, 0.5f, 1, 2, 1, 1};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(PlinkoBall::SpeedFactor(i), factors[i]);
}

TEST_F(PlinkoTest, APegWhosePathHasASingleWaypointIsPassedWithoutAFlash) {
    // The left path gets a single waypoint, while the right path keeps several.
    PlinkoCreator* board = Board(5, NodeTemplate({{-100, -90, 0}}, RightPath()));
    ASSERT_TRUE(board->Create());
    auto* ball = GameObject::Create("Ball")->AddComponent<PlinkoBall>();
    ball->SetRunData({true, false, true, false, true});
    std::vector<std::string> touched;
    // Reads the ball's current peg when called, so the callback has to come while the ball still
    // belongs to the peg it touches. It serves as hit and bonus callback alike, so a touch of 5_3
    // would be recorded too.
    auto record = [&](int) { touched.push_back(ball->node->gameObject()->name()); };
    bool done = false;
    ball->Run(600, board->GetFirstNode(), record, record, [&](int) { done = true; });
    ASSERT_TRUE(FramesUntil([&] { return done; }));
    // 1_1 left, 2_1 right, 3_2 left, 4_2 right, 5_3 left: only the pegs left to the right flash.
    EXPECT_EQ(touched, (std::vector<std::string>{"2_1", "4_2"}));
    // Peg 1_1 was left to the left, so no timed call of its flash may be pending either.
    EXPECT_FALSE(board->ItemParent->Find("1_1")->GetComponent<PlinkoNode>()->bink->IsInvoking());
}

// The line count passed to RunBall decides only the ball's scale; the length of the path comes
// from the board.
TEST_F(PlinkoTest, RunBallScalesByLineCountAndFollowsTheBoardsOwnLines) {
    PlinkoCreator* board = Board(8);
    ASSERT_TRUE(board->Create());
    PlinkonBallCreator* launcher = board->ballCreator.Get();
    struct Case {
        int lines;
        float scale;
    };
    // 8, 10 and 12 lines have scales of their own. Any other count here leaves the ball at the 0.7
    // set before the launch.
    const Case cases[] = {{8, 1.0f}, {10, 1.2f}, {12, 1.4f}, {9, 0.7f}, {16, 0.7f}};
    int expectedId = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        PlinkoBall* ball = launcher->mineBall.Get();
        ball->transform()->SetLocalScale({0.7f, 0.7f, 0.7f});
        // Ids count up from 1 with each launch, even when the same ball is launched again before
        // it has finished.
        EXPECT_EQ(launcher->RunBall(c.lines, board, true, 4, false, nullptr, nullptr, nullptr), ++expectedId);
        EXPECT_TRUE(Near(ball->transform()->localScale(), {c.scale, c.scale, c.scale}));
        EXPECT_EQ(ball->transform()->parent(), board->transform());
        EXPECT_TRUE(ball->gameObject()->activeSelf());
        EXPECT_EQ(ball->leftRightData.size(), 8u) << "the board's own line count";
        EXPECT_EQ(ball->ballId, expectedId);
    }
    EXPECT_TRUE(launcher->balls.empty()) << "the own ball is not pooled";

    PlinkonBallCreator* empty = GameObject::Create("Empty")->AddComponent<PlinkonBallCreator>();
    // 0 stands for no launch, as the ids of launched balls start at 1.
    EXPECT_EQ(empty->RunBall(8, board, false, 4, false, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(log->Contains("PlinkonBallCreator 'Empty': RunBall has no ball to launch (plinkoBall is none)"));
}

TEST_F(PlinkoTest, PauseResumeAndSpeedLeaveTheOwnBallAloneWhileIdleWaitsForIt) {
    PlinkoCreator* board = Board(8);
    ASSERT_TRUE(board->Create());
    PlinkonBallCreator* launcher = board->ballCreator.Get();
    launcher->moveSpeed = 300;
    launcher->RunBall(8, board, false, 4, false, nullptr, nullptr, nullptr);
    // The first ball is still on its way, so the pool has to grow to a second one.
    launcher->RunBall(8, board, false, 2, true, nullptr, nullptr, nullptr);
    ASSERT_EQ(launcher->balls.size(), 2u);
    // A ball takes over the launcher's speed when it is launched. The own ball therefore runs at
    // 100, and the checks after ChangeSpeed expect it to keep that.
    launcher->moveSpeed = 100;
    launcher->RunBall(8, board, true, 6, false, nullptr, nullptr, nullptr);
    PlinkoBall* pooled = launcher->balls[0].Get();
    PlinkoBall* mine = launcher->mineBall.Get();
    Frames(10);

    launcher->PauseMoveBalls();
    const Vector3 pooledAt = pooled->transform()->position();
    const Vector3 mineAt = mine->transform()->position();
    Frames(10);
    EXPECT_TRUE(pooled->isPause);
    EXPECT_TRUE(Near(pooled->transform()->position(), pooledAt)) << "paused";
    EXPECT_FALSE(mine->isPause);
    EXPECT_GT(Vector3::Distance(mine->transform()->position(), mineAt), 1) << "the own ball goes on";

    // The speed changes while the pooled balls are paused: they take the new value but stay paused
    // until ResumeMoveBalls.
    launcher->ChangeSpeed(900);
    EXPECT_EQ(launcher->moveSpeed, 900);
    EXPECT_EQ(pooled->moveSpeed, 900);
    EXPECT_EQ(mine->moveSpeed, 100);
    launcher->ResumeMoveBalls();
    EXPECT_FALSE(pooled->isPause);
    // At 900 against 100 the pooled balls finish long before the own ball, which gives a moment
    // where only the own ball keeps IsAllBallIdle false.
    ASSERT_TRUE(FramesUntil([&] { return !launcher->balls[0]->move && !launcher->balls[1]->move; }));
    EXPECT_TRUE(mine->move) << "the own ball is slower";
    EXPECT_FALSE(launcher->IsAllBallIdle());
    ASSERT_TRUE(FramesUntil([&] { return !mine->move; }));
    EXPECT_TRUE(launcher->IsAllBallIdle());
}

}  // namespace
}  // namespace Tovela
