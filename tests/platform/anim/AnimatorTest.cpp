/*
 * Plays JSON-defined clips and state machines on game objects and compares the resulting
 * transforms, UI fields, event calls and log lines with values worked out by hand. A test
 * registers its clips first, then builds a controller that looks them up by name, and puts an
 * animator with that controller on an object. Time moves either by Update with an explicit step,
 * which gives exact fractions, or by Frames, which runs the engine's 1/60 s clock. Event calls
 * collect in one global list, which is emptied before a test starts.
 */
#include "platform/anim/Animator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationEvents.h"
#include "platform/anim/RuntimeAnimatorController.h"
#include "platform/anim/SkeletonView.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineTestFixture.h"

using namespace Engine;

namespace {

// Global because the component system creates the receivers and the tests hold no pointer to them.
// It keeps calls in the order they arrive, so comparing the whole vector checks order and count
// together.
std::vector<std::string> g_calls;

// Receives the clips' event keys the way AnimatorEvent does: by method name, with the string.
class Receiver : public Behaviour {
public:
    void Hit(const std::string& what) { g_calls.push_back(gameObject()->name() + ":" + what); }
};

// Keeps a test's clips by name so that controllers can refer to them. googletest makes a new
// fixture object for each test, so clips do not carry over, while the type and event registrations
// last for the whole process.
class AnimatorTest : public Tovela::Test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_calls.clear();
        // A static local is initialised once per process, so the registration runs for the first
        // test only although SetUp runs before each one.
        static bool registered = [] {
            TypeRegistry::Register<Receiver>();
            AnimationEvents::Register<Receiver>("Hit", &Receiver::Hit);
            return true;
        }();
        (void)registered;
    }

    // Call this before Controller, which finds clips only in clips_. A clip that fails to parse is
    // reported and replaced by an empty one for the caller, but is not stored under its name.
    // EXPECT is used because ASSERT needs a function that returns void.
    std::shared_ptr<AnimationClip> Clip(const std::string& name, const std::string& json) {
        auto r = AnimationClip::FromJson(json, name + ".anim.json");
        EXPECT_TRUE(r.ok()) << r.error();
        if (!r.ok()) return AnimationClip::Create();
        r.value()->SetName(name);
        clips_[name] = r.value();
        return r.value();
    }
    std::shared_ptr<RuntimeAnimatorController> Controller(const std::string& json) {
        // Resolves a state's clip name while the controller is being parsed. The count() check
        // keeps operator[] from adding an empty entry for an unknown name; such a name gives null.
        auto r = RuntimeAnimatorController::FromJson(json, "c.controller.json", [&](const std::string& n) {
            return clips_.count(n) ? clips_[n] : nullptr;
        });
        EXPECT_TRUE(r.ok()) << r.error();
        return r.ok() ? r.value() : std::make_shared<RuntimeAnimatorController>();
    }
    Animator* AnimatorOn(GameObject* go, const std::shared_ptr<RuntimeAnimatorController>& c) {
        auto* a = go->AddComponent<Animator>();
        a->SetRuntimeAnimatorController(c);
        return a;
    }

    // Moves x from 0 to 10 over a second; says "half" at 0.5 and "end" at 1.
    const char* kMove = R"({"format": 1, "wrapMode": "loop",
        "curves": [{"type": "Transform", "property": "localPosition.x", "keys": [[0, 0, 10, 10], [1, 10, 10, 10]]}],
        "events": [{"time": 0.5, "function": "Hit", "string": "half"}, {"time": 1, "function": "Hit", "string": "end"}]})";
    // Holds y at 4 and scale x at 2.
    const char* kRest = R"({"format": 1, "wrapMode": "loop", "length": 1,
        "curves": [{"type": "Transform", "property": "localPosition.y", "keys": [[0, 4]]},
                   {"type": "Transform", "property": "localScale.x", "keys": [[0, 2]]}]})";

    std::map<std::string, std::shared_ptr<AnimationClip>> clips_;
};

}  // namespace

TEST_F(AnimatorTest, ClipsDriveBoundPropertiesOfTheTree) {
    auto* root = RectTransform::Create("Root")->gameObject();
    auto* glow = RectTransform::Create("Glow", root->transform());
    auto* image = glow->gameObject()->AddComponent<Image>();
    auto* group = root->AddComponent<CanvasGroup>();
    // A key is time, value, incoming tangent and outgoing tangent, with tangents in units per
    // second. Where the two tangents equal the slope between the keys the curve is a straight
    // line, as for color.a: 0 to 1 over 2 s is 0.5. An infinite outgoing tangent makes a step. A
    // curve without a path applies to the sampled object itself, one with a path to the named
    // child.
    auto clip = Clip("show", R"({"format": 1,
        "curves": [
          {"type": "RectTransform", "property": "sizeDelta.x", "keys": [[0, 100, 0, 0], [2, 300, 0, 0]]},
          {"path": "Glow", "type": "GameObject", "property": "active", "keys": [[0, 0, 0, "Infinity"], [1, 1]]},
          {"path": "Glow", "type": "Image", "property": "color.a", "keys": [[0, 0, 0.5, 0.5], [2, 1, 0.5, 0.5]]},
          {"type": "CanvasGroup", "property": "alpha", "keys": [[0, 1, -0.25, -0.25], [2, 0.5, -0.25, -0.25]]},
          {"path": "Glow", "type": "Transform", "property": "localEulerAngles.z", "keys": [[0, 0, 190, 190], [1, 190, 190, 190]]}]})");
    // No length is given, so it comes from the last key, at 2 s.
    EXPECT_FLOAT_EQ(clip->length(), 2);

    clip->SampleAnimation(root, 0.5f);
    // Flat tangents at both ends: the Hermite ease gives 100 + 200 · (3u² − 2u³) at u = 0.25.
    EXPECT_NEAR(root->GetComponent<RectTransform>()->sizeDelta().x, 100 + 200 * (3 * 0.0625f - 2 * 0.015625f), 1e-3f);
    EXPECT_FALSE(glow->gameObject()->activeSelf()) << "a stepped key holds until the next";
    EXPECT_NEAR(image->color.a, 0.25f, 1e-5f);
    // alpha falls by 0.25 a second from 1, so 0.5 s gives 1 - 0.125 = 0.875.
    EXPECT_NEAR(group->alpha, 0.875f, 1e-5f);
    clip->SampleAnimation(root, 1.5f);
    EXPECT_TRUE(glow->gameObject()->activeSelf());
    EXPECT_NEAR(image->color.a, 0.75f, 1e-5f);

    // The same clip through an animator: euler angles are kept per transform, so 190 stays
    // 190 and is not read back through a quaternion.
    auto* a = AnimatorOn(root, Controller(R"({"format": 1, "layers": [{"name": "Base", "states": [{"name": "show", "clip": "show"}]}]})"));
    a->Update(1);
    // The sign of z tells the two angles apart: 190 degrees gives sin 95°, about 0.996, while the
    // same rotation read back as -170 gives sin -85°, about -0.996.
    EXPECT_NEAR(glow->localRotation().z, Quaternion::Euler(0, 0, 190).z, 1e-5f);

    // Each pair names something the type cannot animate: an unsupported property, a missing field,
    // a wrong channel, a channel left out, or one given to a plain number.
    const struct {
        const char* type;
        const char* property;
        const char* error;
    } bad[] = {
        {"Transform", "position.x", "a Transform animates localPosition"},
        {"GameObject", "enabled", "a GameObject has only the property \"active\""},
        {"Image", "color.q", "\"color.q\" ends in a channel that is not"},
        {"Image", "colour.a", "Image has no field \"colour\""},
        {"Image", "color", "\"color\" has four channels; animate one of them"},
        {"CanvasGroup", "alpha.x", "\"alpha\" is a number; it takes no channel"},
    };
    for (auto& c : bad) {
        // The single curve and its key are otherwise valid, so the property is the only thing to
        // refuse. The check below puts the file name and curves[0].property in front of the text,
        // which also tests that the error points at the right field.
        std::string json = std::string(R"({"format": 1, "curves": [{"type": ")") + c.type + R"(", "property": ")" + c.property +
                           R"(", "keys": [[0, 1]]}]})";
        auto r = AnimationClip::FromJson(json, "bad.anim.json");
        ASSERT_FALSE(r.ok()) << json;
        EXPECT_NE(r.error().find(std::string("bad.anim.json: curves[0].property: ") + c.error), std::string::npos) << r.error();
    }
    EXPECT_TRUE(AnimationClip::FromJson(R"({"format": 1, "curves": [{"type": "SomeGameWidget", "property": "level", "keys": [[0, 1]]}]})", "x").ok())
        << "types this build does not know are left to the client";
}

TEST_F(AnimatorTest, EventsFireOncePerCrossingAndMissingMethodsAreLoggedOncePerClip) {
    Clip("move", kMove);
    auto ctl = Controller(R"({"format": 1, "layers": [{"name": "Base", "states": [{"name": "move", "clip": "move"}]}]})");
    auto* go = GameObject::Create("Hero");
    go->AddComponent<Receiver>();
    auto* a = AnimatorOn(go, ctl);
    Frames(30);  // half a second on the 1/60 clock
    // The event at 0.5 fires in the step that ends exactly on it. The next step starts there and
    // must not fire it again, which is why the list after the long step begins with "end".
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Hero:half"}));
    EXPECT_NEAR(go->transform()->localPosition().x, 5, 1e-3f);
    g_calls.clear();
    // One long step passes 1 (end), 1.5, 2 (end) and stops at 2.1.
    a->Update(1.6f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Hero:end", "Hero:half", "Hero:end"}));
    // 2.1 passes into a looping one-second clip is 0.1 s into the third pass, so x is 1.
    // normalizedTime keeps the whole passes and reads 2.1.
    EXPECT_NEAR(go->transform()->localPosition().x, 1, 1e-3f);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 2.1f, 1e-4f);

    // Two animators without a receiver share the clip: the missing method is logged once.
    Log::Capture capture;
    auto* a2 = AnimatorOn(GameObject::Create("Mute1"), ctl);
    auto* a3 = AnimatorOn(GameObject::Create("Mute2"), ctl);
    // 1.2 s passes both events of the clip on both objects. That makes four calls without a
    // receiver but one log line, which names the first object that hit the problem.
    a2->Update(1.2f);
    a3->Update(1.2f);
    size_t lines = 0;
    for (auto& l : capture->Lines()) lines += l.text.find("calls \"Hit\", which no component of") != std::string::npos;
    EXPECT_EQ(lines, 1u);
    EXPECT_TRUE(capture->Contains("Animator Mute1: clip \"move\" calls \"Hit\", which no component of \"Mute1\" has"));
}

TEST_F(AnimatorTest, TriggersStartTransitionsThatBlendAndExitTimesReturn) {
    Clip("move", kMove);
    Clip("rest", kRest);
    // The transitions cover four ways to leave a state: a trigger with a timed blend, an exit time
    // alone, a comparison that applies from any state, and a bool. Without a mode, a bool or
    // trigger condition just asks whether the parameter is set.
    auto ctl = Controller(R"({"format": 1,
      "parameters": [{"name": "go", "type": "trigger"}, {"name": "level", "type": "int"}, {"name": "calm", "type": "bool"}],
      "layers": [{"name": "Base", "defaultState": "rest",
        "states": [{"name": "rest", "clip": "rest", "tag": "idle"}, {"name": "move", "clip": "move"}, {"name": "high"}],
        "transitions": [
          {"from": "rest", "to": "move", "conditions": [{"parameter": "go"}], "duration": 0.25},
          {"from": "move", "to": "rest", "exitTime": 1, "duration": 0},
          {"from": "any", "to": "high", "conditions": [{"parameter": "level", "mode": "greater", "threshold": 2}], "canTransitionToSelf": false},
          {"from": "high", "to": "rest", "conditions": [{"parameter": "calm"}]}]}]})");
    auto* go = GameObject::Create("Hero");
    auto* a = AnimatorOn(go, ctl);
    a->Update(0.1f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("rest"));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Base.rest"));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsTag("idle"));
    EXPECT_FLOAT_EQ(go->transform()->localPosition().y, 4);

    a->SetTrigger("go");
    a->Update(0.1f);  // the transition starts; the trigger is used up
    EXPECT_TRUE(a->IsInTransition(0));
    // GetBool also reads triggers, so false here shows that the transition consumed it. Otherwise
    // it would start the same transition again on the next return to rest.
    EXPECT_FALSE(a->GetBool("go"));
    EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("move"));
    // The update that started the transition spent none of its 0.1 s on the blend. That is why
    // 0.125 s now gives exactly half of 0.25 s, and why move stands at 0.125 s rather than 0.225
    // s.
    a->Update(0.125f);  // half way through the quarter-second blend
    // rest says y 4 and move does not animate y: half way back to y's resting 0. x: move is at
    // 0.125 s (x 1.25) and rest does not animate x: half of it.
    EXPECT_NEAR(go->transform()->localPosition().y, 2, 1e-4f);
    EXPECT_NEAR(go->transform()->localPosition().x, 0.625f, 1e-4f);
    // rest holds scale x at 2 and move leaves it alone, so half way to the resting 1 is 1.5.
    EXPECT_NEAR(go->transform()->localScale().x, 1.5f, 1e-4f);
    a->Update(0.125f);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("move"));
    EXPECT_FLOAT_EQ(go->transform()->localScale().x, 1) << "nothing plays that animates it: its resting value";

    // The exit time: back to rest as move passes its end.
    a->Update(0.7f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("move"));
    a->Update(0.1f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("rest"));

    // From any state when the int passes 2, and not again while already there.
    a->SetInteger("level", 3);
    a->Update(0.01f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("high"));
    a->Update(0.5f);
    // high has no clip and counts as one second long, so 0.5 s reads as 0.5. Had the any-state
    // transition fired again, the time would have restarted at 0. The update that entered the
    // state added none of its own 0.01 s.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-5f) << "no transition to itself";
    // level has to drop before high is left. At 3 the any-state transition would apply again from
    // rest and lead straight back.
    a->SetInteger("level", 0);
    a->SetBool("calm", true);
    a->Update(0.01f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("rest"));

    // A trigger no transition uses waits; ResetTrigger takes it back.
    a->SetTrigger("go");
    // The current state is rest, whose transition to move tests this trigger, so without the reset
    // the next update would start that blend.
    a->ResetTrigger("go");
    a->Update(0.1f);
    EXPECT_FALSE(a->IsInTransition(0));

    // The setters are called with a wrong type and with an unknown name. The test reads both
    // mistakes from the log, where the message names the object, the method and the parameter.
    Log::Capture capture;
    a->SetFloat("level", 1);
    a->SetBool("nothing", true);
    EXPECT_TRUE(capture->Contains("Animator Hero: SetFloat: parameter \"level\" is an int"));
    EXPECT_TRUE(capture->Contains("Animator Hero: SetBool: parameter \"nothing\" does not exist"));
}

TEST_F(AnimatorTest, PlayCrossFadeLayersAndTimeModes) {
    Clip("move", kMove);
    Clip("rest", kRest);
    // pace has the default 2 and scales move's speed without being set by the test. Neither layer
    // names a default state, so each starts in its first one; for Over that is the clipless
    // "empty", which leaves the base layer's values alone.
    auto ctl = Controller(R"({"format": 1, "parameters": [{"name": "pace", "type": "float", "default": 2}],
      "layers": [
        {"name": "Base", "states": [{"name": "move", "clip": "move", "speedParameter": "pace"}, {"name": "rest", "clip": "rest"}]},
        {"name": "Over", "weight": 0.5, "states": [{"name": "empty"}, {"name": "lift", "clip": "rest"}]}]})");
    auto* go = GameObject::Create("Hero");
    auto* a = AnimatorOn(go, ctl);
    a->Update(0.25f);  // at pace 2: half a second into move
    EXPECT_NEAR(go->transform()->localPosition().x, 5, 1e-3f);
    auto info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_FLOAT_EQ(info.length, 0.5f) << "one pass at twice the speed";
    EXPECT_TRUE(info.loop);
    EXPECT_FLOAT_EQ(info.speedMultiplier, 2);

    // Play at a normalised time, at once; playing the current state again keeps its time.
    a->Play("move", 0, 0.8f);
    // Read without an Update in between: Play changes the state's time at once. The call below
    // gives no time and names the state already playing, so it must not rewind it.
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.8f);
    a->Play("move");
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.8f);

    // The second layer at half weight pulls y half way to what its state says.
    a->Play("lift", 1, 0);
    // A zero step recomputes the pose without moving time, so the change in y comes from the layer
    // alone. move does not animate y, which leaves 0 below and lift's 4 above: 2 at weight 0.5 and
    // 4 at weight 1.
    a->Update(0);
    EXPECT_NEAR(go->transform()->localPosition().y, 2, 1e-4f);
    a->SetLayerWeight(1, 1);
    a->Update(0);
    EXPECT_NEAR(go->transform()->localPosition().y, 4, 1e-4f);

    // A cross-fade over a fraction of the current state's length (1 s at its own clip length).
    a->SetLayerWeight(1, 0);
    a->CrossFade("rest", 0.5f, 0);
    EXPECT_TRUE(a->IsInTransition(0));
    // Half of the 1 s clip is a fade of 0.5 s, so this step is the middle and y is 2. If the pace
    // of 2 shortened the length used here, the fade would last 0.25 s and y would already be 4.
    // Unlike a triggered transition, the fade began with the call, so the whole step counts.
    a->Update(0.25f);
    EXPECT_NEAR(go->transform()->localPosition().y, 2, 1e-4f);
    a->Update(0.25f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("rest"));

    // Scaled time stops at time scale 0; an animator on unscaled time goes on.
    a->Play("move", 0, 0);
    Time::SetTimeScale(0);
    Frames(6);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    a->updateMode = AnimatorUpdateMode::UnscaledTime;
    Frames(6);
    // Six frames are 0.1 s, doubled by pace to 0.2 of the one-second clip.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f, 1e-4f);
    // The time scale belongs to the engine, not to this animator, so it is put back once the check
    // is done.
    Time::SetTimeScale(1);

    Log::Capture capture;
    a->Play("nowhere");
    EXPECT_TRUE(capture->Contains("Animator Hero: state \"nowhere\" could not be found"));
}

TEST_F(AnimatorTest, ControllersRefuseBadFieldsByName) {
    // Each entry has one thing wrong, and the expected text starts with the file name and the path
    // to the offending field, with indexes counted from 0. For the repeated name that is
    // states[1], the later of the two.
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"format": 1, "layers": []})", "c.json: layers: is empty"},
        {R"({"format": 1, "layers": [{"name": "B", "states": [{"name": "a"}], "defaultState": "b"}]})",
         "c.json: layers[0].defaultState: names state \"b\""},
        {R"({"format": 1, "layers": [{"name": "B", "states": [{"name": "a"}, {"name": "a"}]}]})",
         "c.json: layers[0].states[1].name: \"a\" is the name of an earlier state too"},
        {R"({"format": 1, "layers": [{"name": "B", "states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a"}]}]})",
         "c.json: layers[0].transitions[0]: has neither conditions nor an exit time"},
        {R"({"format": 1, "layers": [{"name": "B", "states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a", "conditions": [{"parameter": "p"}]}]}]})",
         "c.json: layers[0].transitions[0].conditions[0].parameter: names parameter \"p\""},
        {R"({"format": 1, "parameters": [{"name": "f", "type": "float"}], "layers": [{"name": "B", "states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a", "conditions": [{"parameter": "f", "mode": "equals", "threshold": 1}]}]}]})",
         "c.json: layers[0].transitions[0].conditions[0].mode: does not fit a float (greater, less)"},
        {R"({"format": 1, "parameters": [{"name": "t", "type": "trigger", "default": true}], "layers": [{"name": "B", "states": [{"name": "a"}]}]})",
         "c.json: parameters[0].default: a trigger has no default"},
        {R"({"format": 1, "layers": [{"name": "B", "states": [{"name": "a", "speed": "fast"}]}]})",
         "c.json: layers[0].states[0].speed: is a string, not a number"},
        {R"({"format": 1, "layers": [{"name": "B", "states": [{"name": "a"}], "transitions": [{"from": "b", "to": "a", "exitTime": 1}]}]})",
         "c.json: layers[0].transitions[0].from: names state \"b\", which the layer does not have (or \"any\")"},
    };
    for (auto& c : cases) {
        // No state in these cases names a clip, so the lookup callback can be null.
        auto r = RuntimeAnimatorController::FromJson(c.json, "c.json", nullptr);
        ASSERT_FALSE(r.ok()) << c.json;
        // Searches for the text instead of comparing whole messages, because several of the
        // expected strings are only the beginning of the error.
        EXPECT_NE(r.error().find(c.error), std::string::npos) << r.error();
    }
}

// Drives a skeleton instead of clips. A state without skeletonAnimation plays the skeleton
// animation that shares its name, as "up" does, while "aside" names "right" explicitly. Position
// keys are time, x and y.
TEST_F(AnimatorTest, SkeletalViewFollowsTheAnimatorStates) {
    auto data = SkeletonData::FromJson(R"({"format": 1, "bones": [{"name": "root"}],
        "animations": [{"name": "up", "channels": [{"bone": "root", "property": "position", "keys": [[0, 0, 0], [1, 0, 10]]}]},
                       {"name": "right", "channels": [{"bone": "root", "property": "position", "keys": [[0, 20, 0]]}]}]})",
                                       "s", nullptr);
    ASSERT_TRUE(data.ok()) << data.error();
    auto ctl = Controller(R"({"format": 1, "parameters": [{"name": "go", "type": "trigger"}],
      "layers": [{"name": "Base", "states": [{"name": "up"}, {"name": "aside", "skeletonAnimation": "right"}],
                  "transitions": [{"from": "up", "to": "aside", "conditions": [{"parameter": "go"}], "duration": 0.5}]}]})");
    auto* go = GameObject::Create("Rig");
    auto* view = go->AddComponent<SkeletonView>();
    view->SetSkeletonData(data.value());
    // Makes the view take its animation and blend from the animator's states, so nothing in this
    // test plays one on the view directly.
    view->followAnimator = true;
    auto* a = AnimatorOn(go, ctl);
    Frames(30);
    // Thirty frames are 0.5 s, half way from y 0 to y 10.
    EXPECT_NEAR(view->pose()->bones()[0].worldY, 5, 1e-3f);
    a->SetTrigger("go");
    Frames(15);  // the blend starts in the first of these frames and runs 14 more
    const SkeletonBone& root = view->pose()->bones()[0];
    // 14/60 s of a 0.5 s transition is about 0.467, which puts the bone near x 9.33 and y 4. up
    // keeps playing during the blend, and its time also includes the frame that started it: 30 +
    // 15 frames are 0.75 s.
    const float blend = (14 / 60.f) / 0.5f;
    // up is at 0.75 s (y 7.5), right holds (20, 0): blended by the transition's progress.
    EXPECT_NEAR(root.worldX, 20 * blend, 1e-3f);
    EXPECT_NEAR(root.worldY, 7.5f * (1 - blend), 1e-3f);
}
