/*
 * Checks when the runtime calls component hooks, and when it destroys and frees objects. Recorder
 * and Actor append a line to the shared list g_events for the hooks they override, and Actor also
 * does so when its memory is released. A test builds objects, advances the runtime by whole frames
 * and compares the list with the expected order. Set-up steps add lines too, so the list is
 * cleared just before the part under test. The later tests act from inside a running hook,
 * destroying components or resetting the whole runtime.
 */
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "support/EngineTestFixture.h"

using namespace Engine;

namespace {

// Outlives the objects and the runtime's resets, so events from an earlier case stay in it until
// it is cleared.
std::vector<std::string> g_events;

class Recorder : public Behaviour {
public:
    // Awake and the first OnEnable run inside AddComponent on an active object, so they are logged
    // with this default even if a test changes the tag right afterwards.
    std::string tag = "r";
    void Awake() override { g_events.push_back(tag + ".Awake"); }
    void OnEnable() override { g_events.push_back(tag + ".OnEnable"); }
    void Start() override { g_events.push_back(tag + ".Start"); }
    void FixedUpdate() override { g_events.push_back(tag + ".FixedUpdate"); }
    void Update() override { g_events.push_back(tag + ".Update"); }
    void LateUpdate() override { g_events.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { g_events.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_events.push_back(tag + ".OnDestroy"); }
};

// Records its per-frame hooks and its end; in one of them it acts once (destroying or disabling
// something) and then still reads its own members, which must outlive the act until the hook
// returns.
class Actor : public Behaviour {
public:
    // Marks the release of the memory itself, which can come later than the call that destroyed
    // the component.
    ~Actor() override { g_events.push_back(tag + " freed"); }
    std::string tag = "a";
    std::string hook;
    std::function<void(Actor*)> act;
    void FixedUpdate() override { Run("FixedUpdate"); }
    void Update() override { Run("Update"); }
    void LateUpdate() override { Run("LateUpdate"); }
    void OnApplicationFocus(bool) override { Run("Focus"); }

private:
    // Logs the hook, then runs the stored action if this is the chosen hook. The action may
    // destroy this very component, and the last line still reads tag, so "still here" must be
    // logged before "freed".
    void Run(const char* h) {
        g_events.push_back(tag + "." + h);
        if (hook != h || !act) return;
        // Moved into a local so that the running function isn't owned by the component it may
        // destroy.
        auto once = std::move(act);
        once(this);
        g_events.push_back(tag + " still here");
    }
};

class LifecycleTest : public Tovela::Test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Cleared after the base set-up, so that nothing logged while old objects go away counts
        // for the next test.
        g_events.clear();
    }
};

using Events = std::vector<std::string>;

TEST_F(LifecycleTest, HooksRunInEngineOrder) {
    // One frame of 0.02 s makes exactly one fixed step.
    Runtime::Get().UseSteppedClock(0.02);
    // The action gets a fresh object and its component. AddComponent has already logged Awake and
    // OnEnable by then, so those two open each expected list.
    struct Case {
        const char* name;
        std::function<void(GameObject*, Recorder*)> act;
        Events expected;
    };
    std::vector<Case> cases = {
        {"add to active object", [](GameObject*, Recorder*) {}, {"r.Awake", "r.OnEnable"}},
        {"first frame",
         [](GameObject*, Recorder*) { Runtime::Get().Step(); },
         {"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}},
        {"disable then enable",
         [](GameObject*, Recorder* r) {
             // No frame runs in this case, so Start, which waits for the first frame, isn't in the
             // list.
             r->SetEnabled(false);
             r->SetEnabled(true);
         },
         {"r.Awake", "r.OnEnable", "r.OnDisable", "r.OnEnable"}},
        {"deactivate object",
         [](GameObject* go, Recorder*) { go->SetActive(false); },
         {"r.Awake", "r.OnEnable", "r.OnDisable"}},
        {"immediate destroy",
         [](GameObject* go, Recorder*) { Object::DestroyImmediate(go); },
         {"r.Awake", "r.OnEnable", "r.OnDisable", "r.OnDestroy"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Get().Reset();
        Runtime::Get().UseSteppedClock(0.02);
        // Comes after the reset, so whatever the last case's objects log on their way out is
        // dropped.
        g_events.clear();
        GameObject* go = GameObject::Create("A");
        Recorder* r = go->AddComponent<Recorder>();
        c.act(go, r);
        EXPECT_EQ(g_events, c.expected);
    }
    // The fixed step runs before Update once the component has started.
    Runtime::Get().Reset();
    Runtime::Get().UseSteppedClock(0.02);
    g_events.clear();
    GameObject::Create("B")->AddComponent<Recorder>();
    // The first frame logs no FixedUpdate, as the "first frame" case shows, because the component
    // hasn't started when the fixed step passes. Its events are thrown away and the second frame
    // is the one checked.
    Runtime::Get().Step();
    g_events.clear();
    Runtime::Get().Step();
    EXPECT_EQ(g_events, (Events{"r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectDefersAwakeUntilActivated) {
    GameObject* go = GameObject::Create("A");
    // Must come before AddComponent; on an active object Awake would run at once.
    go->SetActive(false);
    go->AddComponent<Recorder>();
    Frames(2);
    EXPECT_TRUE(g_events.empty());
    go->SetActive(true);
    EXPECT_EQ(g_events, (Events{"r.Awake", "r.OnEnable"}));
    Frames(1);
    // Just the last event is checked, so it doesn't matter whether the frame contained a fixed
    // step.
    EXPECT_EQ(g_events.back(), "r.LateUpdate");
}

TEST_F(LifecycleTest, ChildFollowsParentActivation) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", parent->transform());
    auto* r = child->AddComponent<Recorder>();
    r->tag = "c";
    // Switching the parent off leaves the child's own flag on but makes it inactive in the
    // hierarchy, and its component gets OnDisable as if it had been switched off itself.
    parent->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    parent->SetActive(true);
    // Awake and the first OnEnable ran inside AddComponent, before the tag was set.
    EXPECT_EQ(g_events, (Events{"r.Awake", "r.OnEnable", "c.OnDisable", "c.OnEnable"}));
}

TEST_F(LifecycleTest, DeferredDestroyHappensAtEndOfFrame) {
    // Two frames add up to 0.01 s, half of the 0.02 s that makes one step, so FixedUpdate can't
    // slip into the expected list.
    Runtime::Get().UseSteppedClock(0.005);  // no fixed step in these two frames
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>();
    Frames(1);
    g_events.clear();
    // The Ref notices when its object is destroyed, whereas the plain pointer go must not be used
    // after that.
    Ref<GameObject> ref(go);
    Object::Destroy(go);
    Object::Destroy(go);  // twice is harmless
    EXPECT_TRUE(ref);     // still alive until the frame ends
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref == nullptr);
    // The doomed object still gets its full frame before it goes, and the two Destroy calls lead
    // to one OnDestroy.
    EXPECT_EQ(g_events, (Events{"r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
    Object::Destroy(ref.Get());  // destroying null does nothing
    Frames(1);
}

TEST_F(LifecycleTest, DestroyWithDelayUsesScaledTime) {
    GameObject* go = GameObject::Create("A");
    Ref<GameObject> ref(go);
    Object::Destroy(go, 0.5f);
    // 29/60 is about 0.483 s, just short of the delay. Two more frames give 31/60, about 0.517 s.
    // Frame 30 falls right on 0.5, where rounding could decide either way, so it isn't checked.
    Frames(29);  // 29/60 s
    EXPECT_TRUE(ref);
    Frames(2);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, ComponentsFoundByTypeAcrossHierarchy) {
    GameObject* root = GameObject::Create("Root");
    GameObject* mid = GameObject::Create("Mid", root->transform());
    GameObject* leaf = GameObject::Create("Leaf", mid->transform());
    auto* r = leaf->AddComponent<Recorder>();
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), r);
    // The search upwards begins at the object itself, so the leaf's own transform is found before
    // any parent's.
    EXPECT_EQ(leaf->GetComponentInParent<Transform>(), leaf->transform());
    EXPECT_EQ(Object::FindObjectOfType<Recorder>(), r);
    EXPECT_EQ(GameObject::Find("Leaf"), leaf);
    EXPECT_EQ(GameObject::Find("Root/Mid/Leaf"), leaf);
    // The leaf's own flag stays on, yet searches skip it because an ancestor is off. Passing true
    // brings inactive objects back in.
    mid->SetActive(false);
    EXPECT_EQ(Object::FindObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(Object::FindObjectOfType<Recorder>(true), r);
    EXPECT_EQ(GameObject::Find("Leaf"), nullptr);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 1u);
    EXPECT_NE(root->GetInstanceID(), leaf->GetInstanceID());
}

TEST_F(LifecycleTest, HookMayDestroyItsOwnComponentOrAnother) {
    // The expected list covers one frame in which A comes before B. The acting component is freed
    // after its "still here", and a component that isn't in a hook is freed at once. After being
    // destroyed, neither gets another hook in that frame, while the survivor gets all of its own.
    struct Case {
        const char* name;
        bool actorIsB;  // which of the two acts
        const char* hook;
        std::function<void(Actor*, Actor*)> act;  // (self, other)
        Events expected;
    };
    const std::vector<Case> cases = {
        {"Update destroys its own object", false, "Update", [](Actor* self, Actor*) { Object::DestroyImmediate(self->gameObject()); },
         {"a.FixedUpdate", "b.FixedUpdate", "a.Update", "a still here", "a freed", "b.Update", "b.LateUpdate"}},
        {"Update destroys its own component", false, "Update", [](Actor* self, Actor*) { Object::DestroyImmediate(self); },
         {"a.FixedUpdate", "b.FixedUpdate", "a.Update", "a still here", "a freed", "b.Update", "b.LateUpdate"}},
        {"Update destroys a later one", false, "Update", [](Actor*, Actor* other) { Object::DestroyImmediate(other->gameObject()); },
         {"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b freed", "a still here", "a.LateUpdate"}},
        {"LateUpdate destroys an earlier one, then itself", true, "LateUpdate",
         [](Actor* self, Actor* other) {
             // A has finished its LateUpdate and is in no hook, so it is freed right here, ahead
             // of "b still here". B is running this hook and has to wait for its end.
             Object::DestroyImmediate(other);
             Object::DestroyImmediate(self->gameObject());
         },
         {"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate", "a freed", "b still here",
          "b freed"}},
        {"FixedUpdate disables, then destroys itself", false, "FixedUpdate",
         [](Actor* self, Actor*) {
             // Disabling and then destroying changes the set of running components twice during
             // one pass, and B must still get its FixedUpdate.
             self->SetEnabled(false);
             Object::DestroyImmediate(self);
         },
         {"a.FixedUpdate", "a still here", "a freed", "b.FixedUpdate", "b.Update", "b.LateUpdate"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime::Get().Reset();
        Runtime::Get().UseSteppedClock(0.02);  // one fixed step per frame
        auto* a = GameObject::Create("A")->AddComponent<Actor>();
        auto* b = GameObject::Create("B")->AddComponent<Actor>();
        b->tag = "b";
        // Without this frame the components wouldn't have started, and the frame under test would
        // lack its FixedUpdate events.
        Runtime::Get().Step();  // Start
        g_events.clear();
        Actor* actor = c.actorIsB ? b : a;
        Actor* other = c.actorIsB ? a : b;
        actor->hook = c.hook;
        // The reference to c is good for as long as it's needed, because the action runs in the
        // Step below, within the same turn of the loop.
        actor->act = [&c, other](Actor* self) { c.act(self, other); };
        Runtime::Get().Step();
        // A destroyed component is freed as soon as its own hook has returned, not before.
        EXPECT_EQ(g_events, c.expected);
    }

    // Application events go through the same guard.
    Runtime::Get().Reset();
    // No frame runs first: the focus event reaches a component that hasn't started yet.
    auto* a = GameObject::Create("A")->AddComponent<Actor>();
    a->hook = "Focus";
    a->act = [](Actor* self) { Object::DestroyImmediate(self->gameObject()); };
    g_events.clear();
    Runtime::Get().SendApplicationFocus(true);
    EXPECT_EQ(g_events, (Events{"a.Focus", "a still here", "a freed"}));
}

TEST_F(LifecycleTest, AHookThatResetsTheRuntimeEndsEveryPassOverTheOldLists) {
    // The reset empties the lists the frame is walking; nothing after the hook may read them.
    struct Case {
        const char* hook;
        Events expected;
    };
    // B is in no hook and is freed during the reset, while A lasts until its hook returns. Nothing
    // may follow "a freed": in the first case even B's FixedUpdate and the frame's Update pass are
    // dropped.
    const std::vector<Case> cases = {
        {"FixedUpdate", {"a.FixedUpdate", "b freed", "a still here", "a freed"}},
        {"Update", {"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b freed", "a still here", "a freed"}},
        {"LateUpdate", {"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update", "a.LateUpdate", "b freed", "a still here", "a freed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hook);
        Runtime::Get().Reset();
        Runtime::Get().UseSteppedClock(0.02);
        auto* a = GameObject::Create("A")->AddComponent<Actor>();
        auto* b = GameObject::Create("B")->AddComponent<Actor>();
        b->tag = "b";
        Runtime::Get().Step();
        g_events.clear();
        a->hook = c.hook;
        a->act = [](Actor*) { Runtime::Get().Reset(); };
        Runtime::Get().Step();
        EXPECT_EQ(g_events, c.expected);
        // Shows that the old frame, while unwinding, put nothing back into the new lists.
        EXPECT_EQ(Runtime::Get().updateListSize(), 0u);
        g_events.clear();
        Runtime::Get().Step();  // the next frame runs on the fresh state
        EXPECT_TRUE(g_events.empty());
    }

    // Timed calls and frame hooks: the second timed call belonged to the old state.
    Runtime::Get().Reset();
    auto* owner = GameObject::Create("T")->AddComponent<Recorder>();
    int late = 0;
    // Both calls are due in the same frame. The first one resets the runtime, so the second must
    // be dropped and late stays 0.
    Runtime::Get().AddTimedCall(owner, [] { Runtime::Get().Reset(); }, 0, 0);
    Runtime::Get().AddTimedCall(owner, [&late] { ++late; }, 0, 0);
    int resetHooks = 0;
    // Added after the reset above, so the count of 1 comes from the reset made by the timed call.
    int hook = Runtime::Get().AddFrameHook(FramePhase::Reset, [&resetHooks] { ++resetHooks; });
    Runtime::Get().Step();
    EXPECT_EQ(late, 0);
    EXPECT_EQ(resetHooks, 1);
    // The hook refers to a local variable, so it has to be removed before the test returns; a
    // later reset could otherwise still call it.
    Runtime::Get().RemoveFrameHook(hook);
}

}  // namespace
