/*
 * Builds asset bundles in memory, reads a JSON prefab out of them and checks that it yields the
 * same tree as hand-written engine calls. Trees are compared as text: Index gives the objects and
 * components path names, Describe turns a field value into text using those names, and Dump walks
 * the tree and joins the lines. The other tests call TemplateReader::Read directly, once with
 * faulty documents that must give no objects and a telling message, and once with an asset that
 * can't be resolved, which must cost just that field.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/bundle/BundleFixtures.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/bundle/TemplateReader.h"
#include "support/EngineTestFixture.h"

using namespace Engine;
using Tovela::Test::AnyLineHas;
using Tovela::Test::Bytes;
using Tovela::Test::MakePng;
using Tovela::Test::Spinner;

namespace {

class TemplateReaderTest : public Tovela::Test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The documents name this component as text, so the type has to be registered before a
        // test reads one.
        TypeRegistry::Register<Spinner>();
    }
    void TearDown() override {
        // The tests open bundles and leave them open, so they are unloaded here, before the base
        // class takes its own state down.
        AssetBundle::UnloadAllAssetBundles(true);
        EngineTest::TearDown();
    }
};

// Paths of every object and component of a tree, so references can be compared across trees.
void Index(GameObject* go, const std::string& path, std::map<const Object*, std::string>* out) {
    (*out)[go] = path;
    (*out)[go->transform()] = path + "#transform";
    // Numbers follow the component list. If the list includes the transform, which Dump allows
    // for, its "#transform" entry is replaced by a numbered one. That does no harm, because both
    // trees are indexed the same way.
    int n = 0;
    for (auto& c : go->components()) (*out)[c.get()] = path + "#" + std::to_string(n++);
    // Children are named by position, not by name, so siblings with equal names stay apart. With
    // the root at "", Pointer becomes "/0" and Light "/1".
    for (int i = 0; i < go->transform()->childCount(); ++i)
        Index(go->transform()->GetChild(i)->gameObject(), path + "/" + std::to_string(i), out);
}

// Turns one value into text by trying each type in turn; lists recurse. The paths must come from
// the tree the value belongs to, since a reference into another tree would be described as an
// asset.
std::string Describe(const FieldValue& v, const std::map<const Object*, std::string>& paths) {
    if (auto* r = v.As<Ref<Object>>()) {
        Object* o = r->Get();
        if (!o) return "null";
        auto it = paths.find(o);
        // An object inside the tree is described by its path, so two separate trees can match. One
        // outside it is described by instance ID, which matches only if both trees hold the very
        // same loaded asset.
        return it != paths.end() ? "ref:" + it->second : "asset:" + std::to_string(o->GetInstanceID());
    }
    if (auto* list = v.As<FieldList>()) {
        std::string s = "[";
        // Each element is followed by a comma, so 1, 2, 3 gives "[1,2,3,]" and an empty list gives
        // "[]".
        for (auto& e : *list) s += Describe(e, paths) + ",";
        return s + "]";
    }
    if (v.IsNull()) return "null";
    if (auto* b = v.As<bool>()) return *b ? "true" : "false";
    if (auto* i = v.As<int64_t>()) return std::to_string(*i);
    // std::to_string writes six decimals, so 2.5 becomes "2.500000" and smaller differences
    // vanish. An integer 7 stays "7" and so never equals a floating-point 7.
    if (auto* d = v.As<double>()) return std::to_string(*d);
    // The quotes keep a string holding the word null apart from an empty reference.
    if (auto* s = v.As<std::string>()) return "\"" + *s + "\"";
    if (auto* x = v.As<Vector2>()) return std::to_string(x->x) + "," + std::to_string(x->y);
    if (auto* x = v.As<Vector3>()) return std::to_string(x->x) + "," + std::to_string(x->y) + "," + std::to_string(x->z);
    if (auto* c = v.As<Color>()) return std::to_string(c->r) + "," + std::to_string(c->g) + "," + std::to_string(c->b) + "," + std::to_string(c->a);
    if (auto* curve = v.As<AnimationCurve>()) {
        std::string s = "curve(" + std::to_string(static_cast<int>(curve->preWrapMode)) + "," +
                        std::to_string(static_cast<int>(curve->postWrapMode));
        // One group per key, holding time:value, both tangents, both weights and the mode. An
        // infinite tangent prints as "inf", so it can be compared like the rest. A curve without
        // keys shows just its two wrap modes.
        for (auto& k : curve->keys())
            s += " " + std::to_string(k.time) + ":" + std::to_string(k.value) + "/" + std::to_string(k.inTangent) + "/" +
                 std::to_string(k.outTangent) + "/" + std::to_string(k.inWeight) + "/" + std::to_string(k.outWeight) + "/" +
                 std::to_string(static_cast<int>(k.weightedMode));
        return s + ")";
    }
    if (auto* r = v.As<Rect>()) return std::to_string(r->x) + "," + std::to_string(r->y) + "," + std::to_string(r->width) + "," + std::to_string(r->height);
    // Two values of an unlisted type both give "?" and compare as equal, so a new field type needs
    // its own branch above before Dump can tell its values apart.
    return "?";
}

// Everything observable of a tree as text: names, flags, placement, components and fields.
std::string Dump(GameObject* root) {
    std::map<const Object*, std::string> paths;
    // The index has to be complete before the walk starts, because a field may point at an object
    // further down: the wheel's target is the transform of its child Pointer.
    Index(root, "", &paths);
    std::string out;
    // A std::function rather than auto, so that the lambda can call itself for the children.
    std::function<void(GameObject*, const std::string&)> walk = [&](GameObject* go, const std::string& p) {
        Transform* t = go->transform();
        out += p + " " + go->name() + " active=" + (go->activeSelf() ? "1" : "0") + " tag=" + go->tag +
               " layer=" + std::to_string(go->layer) + " pos=" + Describe(t->localPosition(), paths) +
               " euler=" + Describe(t->localEulerAngles(), paths) + " scale=" + Describe(t->localScale(), paths) + "\n";
        for (auto& c : go->components()) {
            // The transform is already covered by the object's own line above.
            if (c.get() == t) continue;
            const TypeInfo* info = TypeRegistry::FindFor(*c);
            out += "  " + info->name + " enabled=" + (c->enabled() ? "1" : "0") + "\n";
            // Values come through the registered getters, so a member that isn't registered as a
            // field takes no part in the comparison.
            for (const FieldInfo* f : info->AllFields()) out += "    " + f->name + "=" + Describe(f->get(*c), paths) + "\n";
        }
        for (int i = 0; i < t->childCount(); ++i) walk(t->GetChild(i)->gameObject(), p + "/" + std::to_string(i));
    };
    walk(root, "");
    return out;
}

}  // namespace

TEST_F(TemplateReaderTest, InstantiatedTemplateEqualsTheSameTreeBuiltInCode) {
    // Two bundles, so the prefab refers to an asset in its own bundle (rules) and to one in
    // another (coin).
    BundleWriter atlasWriter("lobby/atlas");
    atlasWriter.AddAsset("assets/atlas/coin.png", AssetKind::Sprite, MakePng(2, 2, 0, 255, 0));
    BundleWriter gameWriter("game_wheel/prefabs");
    gameWriter.AddAsset("assets/game_wheel/rules.txt", AssetKind::TextAsset, Bytes("rules"));
    // Curve keys appear in each accepted length: two numbers are time and value, four add the
    // tangents, seven add the weights and the weighted mode. "Infinity" is a string because JSON
    // has no such number. Wrap modes come by name ("PingPong") or by number (1 is Loop). The
    // references a to b, b to a and a to pointerT include some to ids that come later in the text.
    gameWriter.AddAsset("assets/game_wheel/Wheel.prefab", AssetKind::GameObject, Bytes(R"({"format":1,"root":{
        "name":"Wheel","tag":"Spin","layer":5,
        "transform":{"localPosition":[1,2,3],"localEulerAngles":[0,0,90],"localScale":[2,2,2]},
        "components":[{"type":"Spinner","id":"a","fields":{
            "clockwise":true,"turns":7,"speed":2.5,"label":"奖励","offset":[1,2],"axis":[0,0,1],
            "tint":[1,0,0,0.5],"area":[0,0,10,20],"target":{"ref":"pointerT"},"partner":{"ref":"b"},
            "script":{"asset":"rules","kind":"text"},
            "icon":{"asset":"coin","kind":"sprite","bundle":"lobby/atlas"},
            "steps":[1,2,3],"path":[[0,0,0],[1,1,0]],
            "spin":{"keys":[[0,0.5],[0.05,1,0,0],[1,0,-1,"Infinity",0.5,0.25,2]],"postWrapMode":"PingPong"},
            "phases":[{"keys":[[0,0],[1,1,2,0]],"preWrapMode":1},{"keys":[]}]}}],
        "children":[
            {"name":"Pointer","active":false,"transform":{"id":"pointerT","localPosition":[0,5,0]},
             "components":[{"type":"Spinner","id":"b","enabled":false,"fields":{"partner":{"ref":"a"}}}]},
            {"name":"Light"}]}})"));
    std::string error;
    AssetBundle* atlas = AssetBundle::LoadFromMemory(*atlasWriter.WriteToMemory(&error));
    AssetBundle* game = AssetBundle::LoadFromMemory(*gameWriter.WriteToMemory(&error));
    ASSERT_TRUE(atlas && game) << error;

    GameObject* fromBundle = Object::Instantiate(game->LoadAsset<GameObject>("Wheel"));
    ASSERT_NE(fromBundle, nullptr);

    // Instantiate marks its copy with "(Clone)", so the hand-built root needs that name for the
    // dumps to match.
    GameObject* wheel = GameObject::Create("Wheel(Clone)");
    wheel->tag = "Spin";
    wheel->layer = 5;
    wheel->transform()->SetLocalPosition({1, 2, 3});
    wheel->transform()->SetLocalEulerAngles({0, 0, 90});
    wheel->transform()->SetLocalScale({2, 2, 2});
    auto* a = wheel->AddComponent<Spinner>();
    GameObject* pointer = GameObject::Create("Pointer", wheel->transform());
    pointer->transform()->SetLocalPosition({0, 5, 0});
    auto* b = pointer->AddComponent<Spinner>();
    b->SetEnabled(false);
    // Together with a->partner below, this closes a circle between the two components, matching
    // the ids "a" and "b" in the document.
    b->partner = a;
    pointer->SetActive(false);
    GameObject::Create("Light", wheel->transform());
    a->clockwise = true;
    a->turns = 7;
    a->speed = 2.5f;
    a->label = "奖励";
    a->offset = {1, 2};
    a->axis = {0, 0, 1};
    a->tint = Color(1, 0, 0, 0.5f);
    a->area = Rect(0, 0, 10, 20);
    a->target = pointer->transform();
    a->partner = b;
    // This must yield the same instance the prefab's field received, as Describe compares assets
    // by ID. The same holds for the icon.
    a->script = game->LoadAssetShared<TextAsset>("rules");
    a->icon = atlas->LoadAssetShared<Sprite>("coin");
    a->steps = {1, 2, 3};
    a->path = {{0, 0, 0}, {1, 1, 0}};
    // The arguments are time, value, in and out tangent, in and out weight. The mode is set
    // separately and matches the 2 that ends the seven-number key.
    Keyframe last(1, 0, -1, INFINITY, 0.5f, 0.25f);
    last.weightedMode = WeightedMode::Out;
    a->spin = AnimationCurve{Keyframe(0, 0.5f), Keyframe(0.05f, 1, 0, 0), last};
    a->spin.postWrapMode = WrapMode::PingPong;
    AnimationCurve rise{Keyframe(0, 0), Keyframe(1, 1, 2, 0)};
    rise.preWrapMode = WrapMode::Loop;
    a->phases = {rise, AnimationCurve()};

    EXPECT_EQ(Dump(fromBundle), Dump(wheel));
    // Two missing sprites would both be dumped as "null" and compare as equal, so the icon is also
    // checked by itself.
    EXPECT_NE(fromBundle->GetComponent<Spinner>()->icon, nullptr);
}

TEST_F(TemplateReaderTest, BrokenDocumentsAreRefusedWithTheFaultNamed) {
    // Adds the outer object with the format number, so most cases need to spell out just the root.
    auto doc = [](const std::string& root) { return R"({"format":1,"root":)" + root + "}"; };
    std::string deep = R"({"name":"x"})";
    // One object wrapped kMaxDepth + 1 times makes kMaxDepth + 2 nested objects, which is over the
    // limit whether the root counts as level 0 or 1.
    for (int i = 0; i < TemplateReader::kMaxDepth + 1; ++i) deep = R"({"name":"x","children":[)" + deep + "]}";
    // The fragment is the part of the message that names the fault; the wording around it is free
    // to change. The 100,000 nested brackets are well-formed JSON, so that case must get past the
    // parser and fail for not being an object.
    struct Case {
        std::string json;
        const char* fragment;
    } cases[] = {
        {"{", "not JSON"},
        {std::string(100000, '[') + std::string(100000, ']'), "not a JSON object"},
        {R"({"format":1})", "no objects"},
        {doc(R"({"name":"Ball","components":[{"type":"Nope"}]})"), "object \"Ball\": unknown component type \"Nope\""},
        {doc(R"({"components":[{"type":"Spinner","fields":{"spped":1}}]})"), "no field \"spped\""},
        {doc(R"({"components":[{"type":"Spinner","fields":{"speed":"fast"}}]})"), "field \"speed\" is not a number"},
        {doc(R"({"components":[{"type":"Spinner","fields":{"turns":2.5}}]})"), "field \"turns\" is not an integer"},
        {doc(R"({"components":[{"type":"Spinner","fields":{"steps":["a"]}}]})"), "field \"steps\""},
        // A number beyond any integer must not be forced into an integer list.
        {doc(R"({"components":[{"type":"Spinner","fields":{"steps":[1, 6.6e29]}}]})"),
         "field \"steps\" does not fit the list field"},
        {doc(R"({"id":1,"children":[{"id":1}]})"), "id \"1\" is given twice"},
        {doc(R"({"components":[{"type":"Spinner","fields":{"partner":{"ref":"ghost"}}}]})"), "does not hold"},
        {doc(R"({"id":"me","components":[{"type":"Spinner","fields":{"target":{"ref":"me"}}}]})"),
         "does not accept"},
        {doc(R"({"transform":{"type":"Spinner"}})"), "unknown transform type"},
        {doc(R"({"components":[{"type":"Transform"}]})"), "goes under \"transform\""},
        {doc(R"({"children":{}})"), "\"children\" is not a list"},
        {doc(R"({"components":[{"type":"Spinner","fields":{"spin":[[0,1]]}}]})"), "field \"spin\" is not a curve"},
        {doc(R"({"components":[{"type":"Spinner","fields":{"spin":{"keys":[[0,1],[0,2]]}}}]})"),
         "has key 1 that does not come after the key before it"},
        {doc(R"({"components":[{"type":"Spinner","fields":{"spin":{"keys":[[0,1,2]]}}}]})"), "has key 0 that is not"},
        {doc(R"({"components":[{"type":"Spinner","fields":{"spin":{"keys":[[0,1,0,0,1,1,4]]}}}]})"), "has key 0 that is not"},
        {doc(R"({"components":[{"type":"Spinner","fields":{"spin":{"keys":[],"postWrapMode":"Bounce"}}}]})"),
         "postWrapMode that is not Clamp, Loop or PingPong"},
        {doc(deep), "deeper than"},
    };
    for (const auto& c : cases) {
        std::string error;
        // No resolver is needed, since none of these documents names an asset.
        auto roots = TemplateReader::Read(c.json, "doc", nullptr, &error);
        // The text is cut to 80 characters because the bracket case alone is 200,000 long.
        EXPECT_TRUE(roots.empty()) << c.json.substr(0, 80);
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.json.substr(0, 80) << " gave: " << error;
    }
}

TEST_F(TemplateReaderTest, AssetOfABundleThatIsNotOpenLeavesTheFieldEmpty) {
    // The capture has to exist before Read runs, or the line checked at the end would be missed.
    Log::Capture log;
    std::string error;
    // Finds nothing for any request, which is how a bundle that isn't open looks to the reader.
    auto resolveNothing = [](std::string_view, std::string_view, const AssetKind*) -> Object* { return nullptr; };
    auto roots = TemplateReader::Read(R"({"format":1,"root":{"components":[{"type":"Spinner","fields":
        {"icon":{"asset":"coin","kind":"sprite","bundle":"lobby/atlas"},"speed":3}}]}})",
                                      "game:Wheel", resolveNothing, &error);
    // A missing asset isn't a fault in the document: the object is still built and the gap goes to
    // the log.
    ASSERT_EQ(roots.size(), 1u) << error;
    auto* spinner = roots[0]->GetComponent<Spinner>();
    EXPECT_EQ(spinner->icon, nullptr);
    // speed comes after icon in the document, so its value shows that reading went on past the
    // missing asset.
    EXPECT_FLOAT_EQ(spinner->speed, 3);
    EXPECT_TRUE(AnyLineHas(*log, "game:Wheel: asset \"coin\" of bundle \"lobby/atlas\" is not available"));
}
