/*
 * Checks the object tree: how placement is composed through parents, how children are ordered,
 * what Instantiate copies, and which objects survive a scene load. Objects come from
 * GameObject::Create and are followed by name, by transform or through a Ref, which turns false
 * once its object is destroyed. The scene test registers a provider that fills scenes by name,
 * then steps frames, because asynchronous loads and unloads finish only when a frame runs.
 */
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "support/EngineTestFixture.h"

using namespace Engine;

namespace {

// Compares with a tolerance, because rotated placements go through floating-point arithmetic and
// need not land on exact values.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Holds references to an object, to a component of its own type and to a list of transforms,
// beside a plain number. Reflect names these fields, and the copy test expects the clone to have
// them filled.
class Linker : public Behaviour {
public:
    Ref<GameObject> target;
    Ref<Linker> peer;
    int count = 0;
    std::vector<Ref<Transform>> list;
    static void Reflect(TypeBuilder<Linker>& b) {
        b.Field("target", &Linker::target).Field("peer", &Linker::peer).Field("count", &Linker::count).Field("list", &Linker::list);
    }
};

// Nothing resets this count between tests, so a test sets it to 0 right before the step it
// measures.
int g_awakes = 0;
class Counter : public Behaviour {
public:
    void Awake() override { ++g_awakes; }
};

using SceneGraphTest = Tovela::Test::EngineTest;

TEST_F(SceneGraphTest, WorldPlacementFollowsParents) {
    GameObject* parent = GameObject::Create("P");
    parent->transform()->SetLocalPosition({10, 0, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    parent->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    GameObject* child = GameObject::Create("C", parent->transform());
    child->transform()->SetLocalPosition({1, 0, 0});
    // Scale, then rotation, then translation: (1, 0, 0) doubles to (2, 0, 0), turns by 90 degrees
    // to (0, 2, 0) and moves by the parent's 10 to (10, 2, 0).
    ExpectNear(child->transform()->position(), {10, 2, 0});
    ExpectNear(child->transform()->lossyScale(), {2, 2, 2});
    // The same steps backwards: (10, 4, 0) less the parent's position is (0, 4, 0), turned back
    // (4, 0, 0), halved (2, 0, 0).
    child->transform()->SetPosition({10, 4, 0});
    ExpectNear(child->transform()->localPosition(), {2, 0, 0});
    ExpectNear(parent->transform()->InverseTransformPoint({10, 4, 0}), {2, 0, 0});
}

TEST_F(SceneGraphTest, ReparentingKeepsWorldOrLocalPlacement) {
    GameObject* a = GameObject::Create("A");
    a->transform()->SetLocalPosition({5, 5, 0});
    GameObject* b = GameObject::Create("B");
    b->transform()->SetLocalPosition({1, 1, 0});

    GameObject* keepWorld = GameObject::Create("W");
    keepWorld->transform()->SetLocalPosition({2, 2, 0});
    // Passing true keeps the world position, so the local one is recomputed: 2 - 5 = -3 on x and
    // y. The false used further down keeps the local one, and the world position becomes 2 + 1 =
    // 3.
    keepWorld->transform()->SetParent(a->transform(), true);
    ExpectNear(keepWorld->transform()->position(), {2, 2, 0});
    ExpectNear(keepWorld->transform()->localPosition(), {-3, -3, 0});

    GameObject* keepLocal = GameObject::Create("L");
    keepLocal->transform()->SetLocalPosition({2, 2, 0});
    keepLocal->transform()->SetParent(b->transform(), false);
    ExpectNear(keepLocal->transform()->localPosition(), {2, 2, 0});
    ExpectNear(keepLocal->transform()->position(), {3, 3, 0});

    // A parent cannot go under its own child.
    Log::Capture capture;
    // keepWorld already hangs under a, so this would close a loop; the call is refused with one
    // logged error and a stays a root.
    a->transform()->SetParent(keepWorld->transform());
    EXPECT_EQ(a->transform()->parent(), nullptr);
    EXPECT_EQ(capture->Texts(LogLevel::Error).size(), 1u);
}

TEST_F(SceneGraphTest, ChildOrderAndSiblingIndex) {
    GameObject* p = GameObject::Create("P");
    GameObject* c0 = GameObject::Create("c0", p->transform());
    GameObject* c1 = GameObject::Create("c1", p->transform());
    GameObject* c2 = GameObject::Create("c2", p->transform());
    EXPECT_EQ(c2->transform()->GetSiblingIndex(), 2);
    // The order becomes c2, c0, c1, which moves c0 from index 0 to 1.
    c2->transform()->SetAsFirstSibling();
    EXPECT_EQ(p->transform()->GetChild(0), c2->transform());
    EXPECT_EQ(c0->transform()->GetSiblingIndex(), 1);
    c2->transform()->SetSiblingIndex(99);  // clamped to the end
    EXPECT_EQ(p->transform()->GetChild(2), c2->transform());
    EXPECT_EQ(p->transform()->Find("c1"), c1->transform());
    EXPECT_EQ(p->transform()->Find("nope"), nullptr);
    Object::DestroyImmediate(c1);
    EXPECT_EQ(p->transform()->childCount(), 2);
}

TEST_F(SceneGraphTest, InstantiateRemapsInnerReferencesAndKeepsOuterOnes) {
    GameObject* outside = GameObject::Create("Outside");
    auto tpl = GameObject::CreateTemplate("Panel");
    GameObject* button = GameObject::Create("Button", tpl->transform());
    auto* rootLink = tpl->AddComponent<Linker>();
    auto* buttonLink = button->AddComponent<Linker>();
    rootLink->target = button;
    rootLink->peer = buttonLink;
    rootLink->count = 3;
    rootLink->list = {Ref<Transform>(button->transform()), Ref<Transform>(outside->transform())};
    buttonLink->target = outside;
    tpl->AddComponent<Counter>();
    // Set to 0 after the template has its Counter, so that only what Instantiate causes is
    // counted.
    g_awakes = 0;

    GameObject* copy = Object::Instantiate(tpl.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Panel(Clone)");
    EXPECT_EQ(g_awakes, 1) << "the copy runs its hooks; the template does not";
    auto* copyLink = copy->GetComponent<Linker>();
    GameObject* copyButton = copy->transform()->Find("Button")->gameObject();
    EXPECT_EQ(copyLink->target.Get(), copyButton);
    EXPECT_EQ(copyLink->peer.Get(), copyButton->GetComponent<Linker>());
    EXPECT_EQ(copyLink->count, 3);
    ASSERT_EQ(copyLink->list.size(), 2u);
    EXPECT_EQ(copyLink->list[0].Get(), copyButton->transform());
    EXPECT_EQ(copyLink->list[1].Get(), outside->transform());
    EXPECT_EQ(copyButton->GetComponent<Linker>()->target.Get(), outside);
    EXPECT_FALSE(tpl->activeInHierarchy());
    // These two sit on the clone's root and button; the template's own pair is left out of the
    // search.
    EXPECT_EQ(Object::FindObjectsOfType<Linker>().size(), 2u);
}

TEST_F(SceneGraphTest, SingleLoadKeepsOnlyKeepAliveObjects) {
    int provider = SceneManager::AddProvider([](const std::string& name, Scene&) {
        if (name != "Lobby" && name != "Extra") return false;
        GameObject::Create(name + "Root");
        return true;
    });
    GameObject* kept = GameObject::Create("Kept");
    Object::DontDestroyOnLoad(kept);
    GameObject* dropped = GameObject::Create("Dropped");
    // The raw pointer dangles once the load destroys the object; the Ref can still be asked.
    Ref<GameObject> droppedRef(dropped);
    std::vector<std::string> loaded;
    int sub = SceneManager::sceneLoaded().Add([&](Scene* s, LoadSceneMode) { loaded.push_back(s->name()); });

    EXPECT_TRUE(SceneManager::LoadScene("Lobby"));
    EXPECT_FALSE(droppedRef);
    EXPECT_NE(GameObject::Find("Kept"), nullptr);
    EXPECT_NE(GameObject::Find("LobbyRoot"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Lobby");

    auto op = SceneManager::LoadSceneAsync("Extra", LoadSceneMode::Additive);
    EXPECT_FALSE(op->IsDone());
    Frames(1);
    EXPECT_TRUE(op->IsDone());
    EXPECT_NE(GameObject::Find("LobbyRoot"), nullptr);
    EXPECT_NE(GameObject::Find("ExtraRoot"), nullptr);

    auto unload = SceneManager::UnloadSceneAsync("Extra");
    ASSERT_TRUE(unload);
    Frames(1);
    EXPECT_TRUE(unload->IsDone());
    EXPECT_EQ(GameObject::Find("ExtraRoot"), nullptr);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Lobby", "Extra"}));

    Log::Capture capture;
    // The provider does not take this name, so the load fails, and Lobby must stay loaded.
    EXPECT_FALSE(SceneManager::LoadScene("Missing"));
    EXPECT_NE(GameObject::Find("LobbyRoot"), nullptr);
    EXPECT_EQ(capture->Texts(LogLevel::Error).size(), 1u);
    // The handler writes to a local vector by reference, so it has to go before the test returns.
    SceneManager::sceneLoaded().Remove(sub);
    SceneManager::RemoveProvider(provider);
}

}  // namespace
