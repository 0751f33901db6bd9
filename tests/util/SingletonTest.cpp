/*
 * Checks how singletons are created, found, disposed of and forgotten, and that one component
 * keeps its object across a scene load. Both singleton types report to the same two counters, so a
 * count is the sum over both, and the fixture zeroes the counters before each test. Some tests
 * step a frame before they look, because an effect may show only once a frame has run.
 */
#include <string>
#include <vector>

#include "platform/engine/Scene.h"
#include "support/EngineTestFixture.h"
#include "util/DontDestroy.h"
#include "util/MonoSingleton.h"
#include "util/Singleton.h"

using namespace Engine;

namespace Tovela {

namespace {
int g_inits = 0;
int g_disposes = 0;
}  // namespace

class DemoManager : public MonoSingleton<DemoManager> {
public:
    void Init() override { ++g_inits; }
    void Dispose() override { ++g_disposes; }
};

class PlainService : public Singleton<PlainService> {
public:
    void Init() override { ++g_inits; }
    void Dispose() override { ++g_disposes; }
};

namespace {

class SingletonTest : public Test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Zeroed after the base set-up, so nothing that runs there can leak into a test's counts.
        g_inits = g_disposes = 0;
    }
};

int CountNamed(const std::string& name) {
    // Walks every scene, and Boot must be found although its child lives in the keep-alive scene.
    int n = 0;
    for (auto& scene : Runtime::Get().scenes())
        for (auto* root : scene->GetRootGameObjects())
            root->Visit([&](GameObject* go) {
                n += go->name() == name;
                return true;
            });
    return n;
}

TEST_F(SingletonTest, InstanceCreatesOneObjectUnderBoot) {
    DemoManager* a = DemoManager::Instance();
    DemoManager* b = DemoManager::Instance();
    EXPECT_EQ(a, b);
    EXPECT_EQ(CountNamed("DemoManager"), 1);
    EXPECT_EQ(CountNamed("Boot"), 1);
    EXPECT_EQ(a->transform()->parent()->gameObject()->name(), "Boot");
    EXPECT_EQ(g_inits, 1);
    EXPECT_EQ(a->gameObject()->scene(), Runtime::Get().KeepAliveScene());
}

TEST_F(SingletonTest, InstanceAfterDestroySelfCreatesAFreshOne) {
    DemoManager* first = DemoManager::Instance();
    Ref<DemoManager> ref(first);
    first->DestroySelf();
    EXPECT_EQ(g_disposes, 1);
    // Dispose is counted at once, but the reference is tested only after a frame has passed.
    Frames(1);
    EXPECT_FALSE(ref);
    DemoManager* second = DemoManager::Instance();
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(CountNamed("DemoManager"), 1);
    EXPECT_EQ(CountNamed("Boot"), 1) << "a second Boot is never created while one exists";
    EXPECT_EQ(g_inits, 2);
}

TEST_F(SingletonTest, InstanceFindsAComponentPlacedInTheScene) {
    GameObject* go = GameObject::Create("Placed");
    DemoManager* placed = go->AddComponent<DemoManager>();
    EXPECT_EQ(DemoManager::Instance(), placed);
    // The placed component is adopted, so neither an object named after the type nor a Boot parent
    // appears.
    EXPECT_EQ(CountNamed("DemoManager"), 0);
    EXPECT_EQ(CountNamed("Boot"), 0);
}

TEST_F(SingletonTest, ReleaseForgetsWithoutDispose) {
    PlainService* a = PlainService::Instance();
    EXPECT_EQ(PlainService::Instance(), a);
    EXPECT_EQ(g_inits, 1);
    PlainService::Release();
    EXPECT_EQ(g_disposes, 0);
    PlainService* b = PlainService::Instance();
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(g_inits, 2);
    PlainService::Release();
}

TEST_F(SingletonTest, DontDestroyKeepsItsObjectAcrossSingleLoads) {
    // Claims only "Next" and adds nothing to it; the id is kept to unregister it at the end.
    int provider = SceneManager::AddProvider([](const std::string& name, Scene&) { return name == "Next"; });
    GameObject* go = GameObject::Create("Keeper");
    go->AddComponent<DontDestroy>();
    GameObject* other = GameObject::Create("Other");
    Ref<GameObject> otherRef(other), keeperRef(go);
    Frames(1);  // DontDestroy acts on its first frame
    SceneManager::LoadScene("Next");
    EXPECT_TRUE(keeperRef);
    EXPECT_FALSE(otherRef);
    SceneManager::RemoveProvider(provider);
}

}  // namespace
}  // namespace Tovela
