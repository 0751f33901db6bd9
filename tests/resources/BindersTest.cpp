/*
 * Runs the components that fill UI widgets from bundles or URLs through engine frames, and checks
 * what they show and what they leave behind. A case usually installs built content, creates a
 * binder, sets its public fields and only then steps frames, because the binder reads those fields
 * in its first frame. Bundle state lives in the static AssetBundleMgr: an open bundle carries a
 * list of requester names and closes when the last one leaves. Destroying a binder must therefore
 * remove the name it added, and the cases check this by stepping on and looking at the bundle
 * again.
 */
#include <gtest/gtest.h>

#include "platform/engine/Runtime.h"
#include "platform/ui/RawImage.h"
#include "resources/EngineObjectExtention.h"
#include "resources/LoadImageTool.h"
#include "resources/ResourcesFixture.h"
#include "resources/ResourcesManager.h"
#include "resources/UIBlueprintConfig.h"
#include "resources/UIRawImage.h"
#include "support/FaultServer.h"

namespace Tovela {
namespace {

using Engine::GameObject;
using Engine::RawImage;
using Strings = std::vector<std::string>;
using Tovela::Test::FaultServer;
using Tovela::Test::MakePng;
using Tovela::Test::ReadFile;
using Tovela::Test::Text;
namespace fs = std::filesystem;

class BindersTest : public Test::ResourcesTest {
protected:
    // Install comes last because the build packs whatever the source tree holds at that moment. A
    // failed ASSERT inside it only returns from the helper, so callers wrap this in
    // ASSERT_NO_FATAL_FAILURE to stop the case as well.
    void Content() {
        Bundle("ui/pics");
        Picture("ui/pics", "icon.png");
        Bundle("ui/blueprints");
        Asset("ui/blueprints", "Badge.prefab.json",
              R"({"format":1,"root":{"name":"Badge","transform":{"localPosition":[1,2,0]},
                  "children":[{"name":"Star"}]}})");
        Install();
    }

    // The widget sits on a child object, so its object can be switched off while the binder's own
    // object stays active. Nothing loads here; callers may still change the fields before the next
    // frame.
    UIRawImage* RawImageBinder(const std::string& name, const std::string& asset = "icon") {
        GameObject* go = GameObject::Create(name);
        auto* widget = GameObject::Create(name + "/widget", go->transform())->AddComponent<RawImage>();
        auto* binder = go->AddComponent<UIRawImage>();
        binder->rawImage = widget;
        binder->bundleName = "ui/pics";
        binder->assetName = asset;
        return binder;
    }
    UIBlueprintConfig* BlueprintBinder(const std::string& bundle, const std::string& asset) {
        GameObject* go = GameObject::Create("Holder");
        // The offset tells local from world placement: a copy at (1,2,0) that kept its world
        // position under this holder would end up at local (-9,2,0).
        go->transform()->SetLocalPosition({10, 0, 0});
        auto* binder = go->AddComponent<UIBlueprintConfig>();
        binder->bundleName = bundle;
        binder->assetName = asset;
        return binder;
    }
    // Requester names end in this number, which keeps two binders of the same kind and asset
    // apart.
    static std::string Id(Engine::Component* c) { return std::to_string(c->gameObject()->GetInstanceID()); }
};

// The empty subclasses only sort the cases by the component they exercise; the helpers stay
// shared.
class UIRawImageTest : public BindersTest {};
class UIBlueprintConfigTest : public BindersTest {};
class LoadImageToolTest : public BindersTest {};

TEST_F(UIRawImageTest, BindersHoldTheirOwnRequesters) {
    ASSERT_NO_FATAL_FAILURE(Content());
    UIRawImage* left = RawImageBinder("Left");
    UIRawImage* right = RawImageBinder("Right");
    // Checked before any frame: the field starts as this fixed word and gets its unique name in
    // the binder's first frame.
    EXPECT_EQ(left->PinUI, "PinUI");
    Frames(1);
    EXPECT_EQ(left->PinUI, "RawImage_" + Id(left));
    EXPECT_EQ(right->PinUI, "RawImage_" + Id(right));
    // Both binders ask for the same asset of the same bundle, yet each has its own entry, in order
    // of creation.
    EXPECT_EQ(Requesters("ui/pics"), (Strings{left->PinUI, right->PinUI}));
    for (UIRawImage* b : {left, right}) {
        ASSERT_NE(b->rawImage->texture, nullptr);
        EXPECT_TRUE(b->rawImage->gameObject()->activeSelf());
    }

    std::string rightName = right->PinUI;
    // The first removal must leave the bundle open for the other binder; only the second one
    // closes it.
    Engine::Object::Destroy(left->gameObject());
    Frames(1);
    EXPECT_EQ(Requesters("ui/pics"), Strings{rightName});
    Engine::Object::Destroy(right->gameObject());
    Frames(1);
    EXPECT_FALSE(IsOpen("ui/pics"));
}

TEST_F(UIRawImageTest, LoadsOnlyWhatItsWidgetMayShow) {
    ASSERT_NO_FATAL_FAILURE(Content());
    struct Case {
        const char* shown;  // name of the texture the widget holds already; null for none
        bool loads;
    };
    // The binder's asset is "icon". An empty widget loads it, and so does one whose texture
    // already has that name; "banner" stops the load, hides the widget and logs one error with
    // both names.
    const Case cases[] = {{nullptr, true}, {"icon", true}, {"banner", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown ? c.shown : "none");
        // Each round starts with a newly initialised manager, otherwise the bundle opened by an
        // earlier case would satisfy IsOpen in the "banner" case.
        AssetBundleMgr::Reset();
        ASSERT_TRUE(AssetBundleMgr::Initialize());
        log_->Clear();
        UIRawImage* binder = RawImageBinder("Binder");
        if (c.shown) {
            // The texture has to be in place before the frame below, since that is when the binder
            // compares names.
            binder->rawImage->texture = Engine::Texture2D::Create();
            binder->rawImage->texture->SetName(c.shown);
        }
        Frames(1);
        EXPECT_EQ(IsOpen("ui/pics"), c.loads);
        EXPECT_EQ(binder->rawImage->gameObject()->activeSelf(), c.loads);
        if (!c.loads) {
            EXPECT_EQ(log_->Texts(Engine::LogLevel::Error),
                      Strings{std::string("已挂载的Rawimage = ") + c.shown + ",assetName = icon"});
        }
        // Removed at once rather than with the next frame, so that this binder is gone before the
        // next round resets the manager.
        Engine::Object::DestroyImmediate(binder->gameObject());
    }

    // Without a bundle name the widget keeps what it shows.
    UIRawImage* idle = RawImageBinder("Idle");
    idle->bundleName.clear();
    Frames(1);
    EXPECT_TRUE(idle->rawImage->gameObject()->activeSelf());
}

TEST_F(UIBlueprintConfigTest, InstantiatesTheTemplateUnderItself) {
    ASSERT_NO_FATAL_FAILURE(Content());
    UIBlueprintConfig* binder = BlueprintBinder("ui/blueprints", "Badge");
    // The bundle is in the local manifest, so a single frame is enough for the copy to appear.
    Frames(1);
    EXPECT_EQ(binder->requesterName, "SceneObject_" + Id(binder));
    ASSERT_EQ(binder->transform()->childCount(), 1);
    Engine::Transform* copy = binder->transform()->GetChild(0);
    EXPECT_EQ(copy->localPosition(), Engine::Vector3(1, 2, 0)) << "the template keeps its local placement";
    EXPECT_EQ(copy->childCount(), 1);
    EXPECT_EQ(Requesters("ui/blueprints"), Strings{binder->requesterName});

    Engine::Object::Destroy(binder->gameObject());
    Frames(1);
    EXPECT_FALSE(IsOpen("ui/blueprints"));

    // Empty names load nothing and say so.
    log_->Clear();
    // One empty name is enough to stop the load: the bundle name is valid here, and the bundle
    // still stays closed.
    UIBlueprintConfig* empty = BlueprintBinder("ui/blueprints", "");
    Frames(1);
    EXPECT_EQ(empty->transform()->childCount(), 0);
    EXPECT_TRUE(log_->Contains(UIBlueprintConfig::kEmptyNames));
    EXPECT_FALSE(IsOpen("ui/blueprints"));
}

TEST_F(UIBlueprintConfigTest, AnswerArrivingAfterTheBinderIsGoneIsReleased) {
    ASSERT_NO_FATAL_FAILURE(Content());
    // Unlisted locally: the template comes through the asynchronous open, a frame later.
    auto& local = UpdateManager::Instance()->localVersionInfo;
    local->RemoveIf([](const VersionRecord& r) { return r.path == "ui/blueprints"; });
    local->CreateDict();

    UIBlueprintConfig* binder = BlueprintBinder("ui/blueprints", "Badge");
    Frames(1);
    // Proves that the answer is still outstanding when the binder is destroyed; with the bundle
    // already open the rest would test an ordinary release.
    ASSERT_FALSE(IsOpen("ui/blueprints"));
    Engine::Object::DestroyImmediate(binder->gameObject());
    // The open runs to its end without its binder. The extra frame after it lets a task waiting
    // for that operation resume and give the bundle back.
    ASSERT_TRUE(FramesUntil([] { return AssetBundleMgr::InProgressOperations().empty(); }));
    Frames(1);
    EXPECT_FALSE(IsOpen("ui/blueprints")) << "nobody is left to hold the bundle";
    EXPECT_EQ(GameObject::Find("Badge(Clone)"), nullptr);
}

TEST_F(UIRawImageTest, SimulationKeepsTheRequesters) {
    ASSERT_NO_FATAL_FAILURE(Content());
    UIRawImage* binder = RawImageBinder("Sim");
    Frames(1);
    std::string name = binder->PinUI;
    // Switched on only after the load, so the bundle is really open and lists the name. With
    // simulation on, destroying the binder no longer removes it.
    AssetBundleMgr::SimulateAssetBundleInEditor = true;
    Engine::Object::Destroy(binder->gameObject());
    Frames(1);
    EXPECT_EQ(Requesters("ui/pics"), Strings{name});
}

TEST_F(LoadImageToolTest, ShowsThePictureOnItsOwnWidget) {
    FaultServer server;
    // The picture is 5 wide and 1 high, a width the check below can recognise.
    std::string png = Text(MakePng(5, 1, 1, 1, 1));
    server.WriteFile("banner.png", png);
    GameObject* go = GameObject::Create("Banner");
    auto* widget = go->AddComponent<RawImage>();
    auto* tool = go->AddComponent<LoadImageTool>();
    tool->imageNameInspector = "banner.png";
    tool->imageUrlInspector = server.Url("/banner.png");
    ASSERT_TRUE(FramesUntil([&] { return widget->texture != nullptr; }));
    EXPECT_EQ(widget->texture->width(), 5);
    // The file holds the downloaded bytes unchanged, not a picture encoded again.
    EXPECT_EQ(ReadFile(persistent() / "banner.png"), png);

    // A failed request logs its error and is not tried again.
    GameObject* other = GameObject::Create("Missing");
    other->AddComponent<RawImage>();
    auto* missing = other->AddComponent<LoadImageTool>();
    missing->imageNameInspector = "missing.png";
    missing->imageUrlInspector = server.Url("/missing.png");
    // Without this step the wait below would end immediately, because no task is alive before the
    // component's first frame.
    Frames(1);  // its first frame starts the download
    ASSERT_TRUE(FramesUntil([] { return Engine::Runtime::Get().liveTaskCount() == 0; }));
    EXPECT_EQ(server.RequestsFor("/missing.png").size(), 1u);
    // The log has not been cleared since the start, so this also shows that the successful
    // download above reported no error.
    ASSERT_EQ(log_->Texts(Engine::LogLevel::Error).size(), 1u);
    EXPECT_NE(log_->Texts(Engine::LogLevel::Error)[0].find("404"), std::string::npos);
}

// Uses no fixture, so it resets the runtime itself at both ends to keep its objects away from
// other tests.
TEST(EngineObjectExtention, IsNull) {
    Engine::Runtime::Get().Reset();
    GameObject* alive = GameObject::Create("Alive");
    GameObject* gone = GameObject::Create("Gone");
    // Taken while the object is alive. After the destruction only this reference is asked about
    // it; the raw pointer is not used again.
    Engine::Ref<GameObject> goneRef(gone);
    Engine::Object::DestroyImmediate(gone);
    EXPECT_TRUE(EngineObjectExtention::IsNull(static_cast<Engine::Object*>(nullptr)));
    EXPECT_FALSE(EngineObjectExtention::IsNull(alive));
    EXPECT_TRUE(EngineObjectExtention::IsNull(goneRef));
    EXPECT_FALSE(EngineObjectExtention::IsNull(Engine::Ref<GameObject>(alive)));
    Engine::Runtime::Get().Reset();
}

}  // namespace
}  // namespace Tovela
