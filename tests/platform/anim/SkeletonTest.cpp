#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/anim/SkeletonData.h"
#include "platform/anim/SkeletonPlayer.h"
#include "platform/anim/SkeletonPose.h"
#include "platform/anim/SkeletonView.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/media/Sprite.h"
#include "support/EngineTestFixture.h"

using namespace Engine;

namespace {

// A root, an arm 10 to the right turned a quarter, and a hand 5 along the arm stretched twice
// along its own x. Two slots: the body on the root, a glow on the hand.
const char* kRig = R"({"format": 1,
  "bones": [
    {"name": "root"},
    {"name": "arm", "parent": "root", "position": [10, 0], "angle": 90},
    {"name": "hand", "parent": "arm", "position": [5, 0], "scale": [2, 1]}
  ],
  "slots": [
    {"name": "body", "bone": "root", "show": "plain",
     "regions": {"plain": {"sprite": "body", "size": [4, 2]}, "lit": {"sprite": "body_lit", "size": [4, 2]}}},
    {"name": "glow", "bone": "hand", "tint": [1, 1, 1, 0.5],
     "regions": {"spark": {"sprite": "spark", "position": [1, 0], "size": [2, 2]}}}
  ],
  "events": [{"name": "hit", "string": "default"}, {"name": "step"}],
  "mixes": [{"from": "swing", "to": "lift", "duration": 0.5}],
  "animations": [
    {"name": "swing", "duration": 1,
     "channels": [{"bone": "arm", "property": "angle", "keys": [[0, 90], [1, 180]]}],
     "events": [{"time": 0, "name": "step"}, {"time": 0.5, "name": "hit", "string": "mid", "int": 3}]},
    {"name": "lift",
     "channels": [{"bone": "root", "property": "position", "keys": [[0, 0, 0], [2, 0, 20]]},
                  {"slot": "body", "property": "region", "keys": [[0, "plain"], [1, "lit"], [1.5, null]]},
                  {"slot": "glow", "property": "tint", "step": true, "keys": [[0, 1, 0, 0, 1], [1, 0, 1, 0, 1]]}]},
    {"name": "blink", "duration": 0}
  ]})";

std::shared_ptr<SkeletonData> Rig() {
    auto atlas = Texture2D::Create(8, 8);
    auto r = SkeletonData::FromJson(kRig, "rig.skeleton.json", [&](const std::string& name) {
        return name == "spark" ? Sprite::Create(atlas, {4, 0, 4, 4}) : nullptr;
    });
    EXPECT_TRUE(r.ok()) << r.error();
    r.value()->SetName("rig");
    return r.value();
}

void ExpectBone(const SkeletonBone& b, float x, float y, float angle, float scaleX) {
    EXPECT_NEAR(b.worldX, x, 1e-4f);
    EXPECT_NEAR(b.worldY, y, 1e-4f);
    EXPECT_NEAR(b.worldAngle(), angle, 1e-3f);
    EXPECT_NEAR(b.worldScaleX(), scaleX, 1e-5f);
}

}  // namespace

TEST(Skeleton, SetupPoseAndPosesAtChosenTimes) {
    auto data = Rig();
    SkeletonPose pose(data);
    // Hand: the arm's quarter turn carries (5, 0) to (0, 5), plus the arm's (10, 0).
    ExpectBone(pose.bones()[1], 10, 0, 90, 1);
    ExpectBone(pose.bones()[2], 10, 5, 90, 2);
    EXPECT_EQ(pose.slots()[0].region, 0);
    EXPECT_EQ(pose.slots()[1].region, -1);

    SkeletonPlayer player(data);
    player.SetAnimation(0, "swing", true);
    player.Update(0.25f);
    player.Apply(pose);
    // 90 + 0.25 · 90 = 112.5 degrees; the hand sits 5 along that direction from (10, 0).
    const float a = 112.5f * Mathf::Deg2Rad;
    ExpectBone(pose.bones()[2], 10 + 5 * std::cos(a), 5 * std::sin(a), 112.5f, 2);
    // A looping animation wraps: 1.25 s shows what 0.25 s showed.
    player.Update(1);
    player.Apply(pose);
    ExpectBone(pose.bones()[2], 10 + 5 * std::cos(a), 5 * std::sin(a), 112.5f, 2);

    SkeletonPlayer lift(data);
    lift.SetAnimation(0, "lift", false);
    const struct {
        float at;
        float rootY;
        int bodyRegion;
        Color glow;
    } steps[] = {
        {0.5f, 5, 0, {1, 0, 0, 1}},   // stepped tint holds the first key
        {1.0f, 10, 1, {0, 1, 0, 1}},  // the region switches at its key
        {1.75f, 17.5f, -1, {0, 1, 0, 1}},
        {3.0f, 20, -1, {0, 1, 0, 1}},  // a finished animation holds its end
    };
    float now = 0;
    for (auto& s : steps) {
        SCOPED_TRACE(s.at);
        lift.Update(s.at - now);
        now = s.at;
        lift.Apply(pose);
        ExpectBone(pose.bones()[0], 0, s.rootY, 0, 1);
        ExpectBone(pose.bones()[2], 10, 5 + s.rootY, 90, 2);
        EXPECT_EQ(pose.slots()[0].region, s.bodyRegion);
        EXPECT_EQ(pose.slots()[1].tint, s.glow);
    }
}

TEST(Skeleton, MixesOutgoingIntoIncomingOverTheMixDuration) {
    auto data = Rig();
    SkeletonPose pose(data);
    SkeletonPlayer player(data);
    player.SetAnimation(0, "swing", true);
    player.Update(0.5f);
    auto lift = player.SetAnimation(0, "lift", false);
    EXPECT_FLOAT_EQ(lift->mixDuration, 0.5f) << "the data's mix for the pair";
    player.Update(0.25f);
    player.Apply(pose);
    // Half way: swing is at 0.75 s (157.5 degrees) and lift does not key the arm, so the arm
    // goes half way back to its setup 90: 123.75. Lift is at 0.25 s (root 2.5) and swing does
    // not key the root, so the root goes half way from its setup 0: 1.25.
    ExpectBone(pose.bones()[0], 0, 1.25f, 0, 1);
    ExpectBone(pose.bones()[1], 10, 1.25f, 123.75f, 1);
    ASSERT_NE(lift->mixingFrom(), nullptr);

    player.Update(0.25f);
    player.Apply(pose);
    EXPECT_EQ(lift->mixingFrom(), nullptr) << "the mix is over";
    ExpectBone(pose.bones()[1], 10, 5, 90, 1);

    // Angles blend the short way round: 350 towards 10 passes 0, not 180.
    const char* wrap = R"({"format": 1, "bones": [{"name": "r"}],
      "animations": [{"name": "a", "channels": [{"bone": "r", "property": "angle", "keys": [[0, 350]]}]},
                     {"name": "b", "channels": [{"bone": "r", "property": "angle", "keys": [[0, 10]]}]}]})";
    auto w = SkeletonData::FromJson(wrap, "w", nullptr).value();
    SkeletonPose wp(w);
    SkeletonPlayer wpl(w);
    wpl.SetAnimation(0, "a", true);
    wpl.SetAnimation(0, "b", true)->mixDuration = 1;
    wpl.Update(0.5f);
    wpl.Apply(wp);
    EXPECT_NEAR(std::remainder(wp.bones()[0].angle, 360.f), 0, 1e-4f);
}

TEST(Skeleton, EventsAndCompletionsFireOncePerCrossingInOrder) {
    auto data = Rig();
    SkeletonPlayer player(data);
    std::vector<std::string> log;
    auto swing = player.SetAnimation(0, "swing", true);
    swing->onEvent = [&](SkeletonTrack&, const SkeletonEvent& e) {
        log.push_back(e.name + ":" + e.stringValue + ":" + std::to_string(e.intValue));
    };
    swing->onComplete = [&](SkeletonTrack&) { log.push_back("complete"); };
    player.Update(0.4f);
    EXPECT_EQ(log, (std::vector<std::string>{"step::0"})) << "a key at 0 fires when the entry starts";
    log.clear();
    // One long frame passes 0.5, 1 (the end, then the next loop's 0), 1.5, 2 and 2.5.
    player.Update(2.2f);
    EXPECT_EQ(log, (std::vector<std::string>{"hit:mid:3", "complete", "step::0", "hit:mid:3", "complete", "step::0",
                                             "hit:mid:3"}));
    EXPECT_TRUE(swing->IsComplete());
    log.clear();
    player.Update(0);
    EXPECT_TRUE(log.empty()) << "no time, no keys";

    // Non-looping: completes once, then holds.
    auto lift = player.SetAnimation(0, "lift", false);
    int completes = 0;
    lift->onComplete = [&](SkeletonTrack&) { ++completes; };
    player.Update(1.9f);
    player.Update(0.2f);
    player.Update(5);
    EXPECT_EQ(completes, 1);
    // A zero-length animation is complete as soon as it plays.
    auto blink = player.SetAnimation(1, "blink", false);
    player.Update(0.01f);
    EXPECT_TRUE(blink->IsComplete());
}

TEST(Skeleton, QueuesEmptiesAndClearsWithCallbacksThatMaySetAnimations) {
    auto data = Rig();
    SkeletonPose pose(data);
    SkeletonPlayer player(data);
    std::vector<std::string> log;
    player.started.Add([&](SkeletonTrack& t) { log.push_back("start " + t.animationName()); });
    player.ended.Add([&](SkeletonTrack& t) { log.push_back("end " + t.animationName()); });

    // Queued at swing's end: it starts its half-second mix early enough to finish at that end.
    auto swing = player.SetAnimation(0, "swing", false);
    auto lift = player.AddAnimation(0, "lift", true, 0);
    player.Update(0.4f);
    EXPECT_EQ(player.GetCurrent(0).get(), swing.get());
    player.Update(0.2f);
    EXPECT_EQ(player.GetCurrent(0).get(), lift.get());
    EXPECT_NEAR(lift->trackTime(), 0.1f, 1e-5f) << "the time past the start belongs to the new entry";
    EXPECT_EQ(lift->mixingFrom(), swing.get());
    player.Update(0.4f);
    EXPECT_EQ(lift->mixingFrom(), nullptr);
    EXPECT_TRUE(swing->IsComplete()) << "mixing out, it still reached its end";
    EXPECT_EQ(log, (std::vector<std::string>{"start swing", "start lift", "end swing"}));

    // A completion handler may set the next animation on its own track.
    lift->onComplete = [&](SkeletonTrack&) { player.SetAnimation(0, "swing", true); };
    player.Update(2);
    EXPECT_EQ(player.GetCurrent(0)->animationName(), "swing");

    // Fading to nothing over half a second, then the track is empty and the setup pose is back.
    player.SetEmptyAnimation(0, 0.5f);
    player.Update(0.25f);
    player.Apply(pose);
    EXPECT_GT(pose.bones()[1].angle, 90.f);
    player.Update(0.3f);
    player.Apply(pose);
    EXPECT_EQ(player.GetCurrent(0), nullptr);
    EXPECT_FLOAT_EQ(pose.bones()[1].angle, 90);

    // What a reel's pause does: empty animations with no mix on tracks 0 up to the animation
    // count, then one animation on track 1.
    player.SetAnimation(0, "lift", true);
    for (int t = 0; t <= data->animationCount(); ++t) player.SetEmptyAnimation(t, 0);
    player.SetAnimation(1, "swing", true);
    player.Update(0.5f);
    player.Apply(pose);
    EXPECT_FLOAT_EQ(pose.bones()[0].worldY, 0) << "the lift on track 0 is gone";
    EXPECT_NEAR(pose.bones()[1].angle, 135, 1e-4f);
    EXPECT_EQ(player.GetCurrent(0), nullptr);
    for (int t = 2; t <= data->animationCount(); ++t) EXPECT_EQ(player.GetCurrent(t), nullptr);

    log.clear();
    player.ClearTracks();
    EXPECT_EQ(log, (std::vector<std::string>{"end swing"}));
    EXPECT_EQ(player.GetCurrent(1), nullptr);

    Log::Capture capture;
    EXPECT_EQ(player.SetAnimation(0, "nope", true), nullptr);
    EXPECT_TRUE(capture->Contains("SkeletonPlayer rig: no animation \"nope\""));
}

TEST(Skeleton, RefusesBadDataNamingTheField) {
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"format": 1, "bones": []})", "s.json: bones: is empty"},
        {R"({"format": 1, "bones": [{"name": "a"}, {"name": "b", "parent": "c"}]})",
         "s.json: bones[1].parent: names \"c\", which is not an earlier bone"},
        {R"({"format": 1, "bones": [{"name": "a"}, {"name": "b"}]})", "s.json: bones[1]: has no parent"},
        {R"({"format": 1, "bones": [{"name": "a", "angel": 3}]})", "s.json: bones[0].angel: is not a field here"},
        {R"({"format": 1, "bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "x"}]})",
         "s.json: slots[0].bone: names bone \"x\""},
        {R"({"format": 1, "bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "show": "r"}]})",
         "s.json: slots[0].show: names region \"r\""},
        {R"({"format": 1, "bones": [{"name": "a"}], "animations": [{"name": "x", "channels": [{"bone": "a", "property": "spin", "keys": [[0, 1]]}]}]})",
         "s.json: animations[0].channels[0].property: is \"spin\", not one of"},
        {R"({"format": 1, "bones": [{"name": "a"}], "animations": [{"name": "x", "channels": [{"bone": "a", "property": "angle", "keys": [[1, 1], [0.5, 2]]}]}]})",
         "s.json: animations[0].channels[0].keys[1][0]: is not after the time of the key before it"},
        {R"({"format": 1, "bones": [{"name": "a"}], "animations": [{"name": "x", "channels": [{"bone": "a", "property": "position", "keys": [[0, 1]]}]}]})",
         "s.json: animations[0].channels[0].keys[0]: is not [time, x, y]"},
        {R"({"format": 1, "bones": [{"name": "a"}], "animations": [{"name": "x", "duration": 0.5, "channels": [{"bone": "a", "property": "angle", "keys": [[0, 1], [1, 2]]}]}]})",
         "s.json: animations[0].duration: is shorter than the animation's last key"},
        {R"({"format": 1, "bones": [{"name": "a"}], "animations": [{"name": "x", "events": [{"time": 0, "name": "boom"}]}]})",
         "s.json: animations[0].events[0].name: names event \"boom\", which \"events\" does not declare"},
        {R"({"format": 1, "bones": [{"name": "a"}], "mixes": [{"from": "x", "to": "y", "duration": 1}]})",
         "s.json: mixes[0].from: names animation \"x\""},
    };
    for (auto& c : cases) {
        auto r = SkeletonData::FromJson(c.json, "s.json", nullptr);
        ASSERT_FALSE(r.ok()) << c.json;
        EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
    }
}

namespace {
class SkeletonViewTest : public Tovela::Test::EngineTest {};
}  // namespace

TEST_F(SkeletonViewTest, ViewAdvancesOnTheFrameClockAndBuildsItsMesh) {
    auto* go = GameObject::Create("Hero");
    auto* view = go->AddComponent<SkeletonView>();
    view->startingAnimation = "swing";
    view->SetSkeletonData(Rig());
    view->color = Color(1, 1, 1, 0.5f);
    ASSERT_NE(view->meshRenderer(), nullptr);
    view->meshRenderer()->sortingOrder = 7;
    EXPECT_EQ(view->animationCount(), 3);

    view->player()->SetAnimation(1, "lift", false);
    Frames(30);  // half a second on the 1/60 clock
    EXPECT_NEAR(view->player()->GetCurrent(0)->trackTime(), 0.5f, 1e-4f);
    const Mesh* mesh = view->mesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->vertexCount(), 4) << "the body's plain region only";
    // The body (4 x 2) sits on the root, which the lift moved up to 5.
    EXPECT_NEAR(mesh->vertices[0].x, -2, 1e-4f);
    EXPECT_NEAR(mesh->vertices[0].y, 4, 1e-4f);
    EXPECT_NEAR(mesh->vertices[2].x, 2, 1e-4f);
    EXPECT_NEAR(mesh->vertices[2].y, 6, 1e-4f);
    EXPECT_FLOAT_EQ(mesh->colors[0].a, 0.5f);
    EXPECT_EQ(go->GetComponent<MeshFilter>()->sharedMesh.get(), mesh);

    // With the glow shown at setup: a 2 x 2 region 1 along the hand, whose x axis is the
    // world's y stretched twice (hand linear part [0 -1; 2 0], origin (10, 5)).
    std::string lit = kRig;
    lit.replace(lit.find("\"tint\": [1, 1, 1, 0.5],"), 0, "\"show\": \"spark\", ");
    auto atlas = Texture2D::Create(8, 8);
    auto data = SkeletonData::FromJson(lit, "lit", [&](const std::string& n) {
        return n == "spark" ? Sprite::Create(atlas, {4, 0, 4, 4}) : nullptr;
    });
    ASSERT_TRUE(data.ok()) << data.error();
    view->SetSkeletonData(data.value());
    view->Advance(0);
    ASSERT_EQ(mesh->vertexCount(), 8);
    EXPECT_NEAR(mesh->vertices[4].x, 11, 1e-4f);  // corner (-1, -1) of the region
    EXPECT_NEAR(mesh->vertices[4].y, 5, 1e-4f);
    EXPECT_NEAR(mesh->vertices[6].x, 9, 1e-4f);   // corner (1, 1)
    EXPECT_NEAR(mesh->vertices[6].y, 9, 1e-4f);
    EXPECT_EQ(mesh->uv[4], Vector2(0.5f, 0));
    EXPECT_EQ(mesh->uv[6], Vector2(1, 0.5f));
    EXPECT_FLOAT_EQ(mesh->colors[4].a, 0.25f) << "slot tint times view alpha";
    ASSERT_EQ(mesh->subMeshes.size(), 2u) << "the body has no picture, the glow samples the atlas";
    EXPECT_EQ(mesh->subMeshes[1].texture, atlas);
    EXPECT_EQ(mesh->subMeshes[1].indexStart, 6);
}
