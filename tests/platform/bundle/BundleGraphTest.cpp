/*
 * Checks how BundleGraph turns each bundle's direct dependencies into complete lists, and what it
 * refuses. Bundles are added first, Resolve then checks the names and works out the lists, and
 * ToJson and Parse carry the result across as text.
 */
#include <gtest/gtest.h>

#include "platform/bundle/BundleGraph.h"

using Engine::BundleGraph;
using Names = std::vector<std::string>;

TEST(BundleGraph, CompleteListsPutDependenciesFirstAndSurviveCircles) {
    BundleGraph g;
    // The bundle also names itself; that entry must vanish from both lists.
    g.AddBundle("game_keno/ui", {"lobby/common", "game_keno/atlas", "game_keno/ui"});
    g.AddBundle("game_keno/atlas", {"lobby/common"});
    g.AddBundle("lobby/common");
    g.AddBundle("x", {"y"});
    g.AddBundle("y", {"x"});
    std::string error;
    ASSERT_TRUE(g.Resolve(&error)) << error;

    auto parsed = BundleGraph::Parse(g.ToJson(), &error);
    ASSERT_TRUE(parsed) << error;
    // The same checks run on the graph built here and on the one read back from JSON.
    for (const BundleGraph* graph : {&g, &*parsed}) {
        // lobby/common comes first because the atlas needs it too. The direct list below is in
        // name order instead.
        EXPECT_EQ(graph->GetAllDependencies("game_keno/ui"), (Names{"lobby/common", "game_keno/atlas"}));
        EXPECT_EQ(graph->GetDirectDependencies("game_keno/ui"), (Names{"game_keno/atlas", "lobby/common"}));
        EXPECT_EQ(graph->GetAllDependencies("lobby/common"), Names{});
        EXPECT_EQ(graph->GetAllDependencies("x"), Names{"y"});
        EXPECT_EQ(graph->GetAllDependencies("y"), Names{"x"});
        // An unknown bundle gives an empty list, the same answer as one without dependencies.
        EXPECT_EQ(graph->GetAllDependencies("not/built"), Names{});
        EXPECT_EQ(graph->GetAllAssetBundles().size(), 5u);
    }
}

TEST(BundleGraph, DependencyOnABundleThatIsNotBuiltIsAnError) {
    BundleGraph g;
    g.AddBundle("game_keno/ui", {"lobby/comon"});
    std::string error;
    EXPECT_FALSE(g.Resolve(&error));
    EXPECT_EQ(error, "bundle \"game_keno/ui\" depends on \"lobby/comon\", which is not built");

    for (const char* bad : {"", "{}", R"({"format":1,"bundles":[{"name":"a","allDependencies":[1]}]})",
                            R"({"format":1,"bundles":[{"name":"a"},{"name":"a"}]})"}) {
        // Each text must replace the previous message with its own, which rfind from position 0
        // tests as a prefix.
        EXPECT_FALSE(BundleGraph::Parse(bad, &error)) << bad;
        EXPECT_EQ(error.rfind("bundle manifest: ", 0), 0u) << error;
    }
}
