/*
 * Records which bundles depend on which, works out the full dependency order of each, and converts
 * the graph to and from JSON. A graph built in code gets its bundles and direct dependencies
 * first, then Resolve fills the transitive lists, and only then is it worth writing out. A parsed
 * graph takes both lists as stored, so its lookups need no Resolve.
 */
#include "platform/bundle/BundleGraph.h"

#include <algorithm>
#include <functional>
#include <set>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

namespace Engine {

// Keeps the direct list sorted, without repeats and without the bundle itself: for "a", the list
// c, b, c, a is stored as b, c. Adding a name again replaces its node, and the transitive list
// stays empty until Resolve runs.
void BundleGraph::AddBundle(const std::string& name, std::vector<std::string> directDependencies) {
    std::sort(directDependencies.begin(), directDependencies.end());
    // unique drops only neighbouring repeats, so it relies on the sort above.
    directDependencies.erase(std::unique(directDependencies.begin(), directDependencies.end()),
                             directDependencies.end());
    std::erase(directDependencies, name);
    nodes_[name] = Node{std::move(directDependencies), {}};
}

// Checks every dependency name before computing anything, so a failure leaves the transitive lists
// as they were.
bool BundleGraph::Resolve(std::string* error) {
    for (const auto& [name, node] : nodes_) {
        for (const auto& dep : node.direct) {
            if (!nodes_.count(dep)) {
                if (error) *error = "bundle \"" + name + "\" depends on \"" + dep + "\", which is not built";
                return false;
            }
        }
    }
    for (auto& [name, node] : nodes_) {
        std::vector<std::string> order;
        // Starting with the bundle itself in the set keeps it out of its own list when
        // dependencies form a circle.
        std::set<std::string, std::less<>> seen{name};
        // Post-order walk: a bundle is listed after its own dependencies. `seen` is marked on
        // entry, which is what stops a circle.
        std::function<void(const std::string&)> visit = [&](const std::string& current) {
            // The check above guarantees a node for each dependency, so the result of find is used
            // without a test.
            for (const auto& dep : nodes_.find(current)->second.direct) {
                if (!seen.insert(dep).second) continue;
                visit(dep);
                // Pushed only after its own dependencies. If a needs b and c, and b needs c, the
                // walk from a goes into b, pushes c, then b, and skips c when a reaches it: the
                // order is c, b.
                order.push_back(dep);
            }
        };
        visit(name);
        node.all = std::move(order);
    }
    return true;
}

std::optional<BundleGraph> BundleGraph::Parse(std::string_view json, std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = "bundle manifest: " + std::move(why);
        return std::nullopt;
    };
    rapidjson::Document doc;
    doc.Parse(json.data(), json.size());
    if (doc.HasParseError())
        return fail(std::string("not JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()));
    // The order of these tests matters: rapidjson's operator[] requires the member to exist, so
    // HasMember comes first.
    if (!doc.IsObject() || !doc.HasMember("format") || !doc["format"].IsInt())
        return fail("no format number");
    if (doc["format"].GetInt() != kFormat)
        return fail("format " + std::to_string(doc["format"].GetInt()) + " is not understood");
    if (!doc.HasMember("bundles") || !doc["bundles"].IsArray()) return fail("no bundle list");
    auto readNames = [](const rapidjson::Value& v, std::vector<std::string>* out) {
        if (!v.IsArray()) return false;
        for (const auto& s : v.GetArray()) {
            if (!s.IsString()) return false;
            // The explicit length keeps a name whole even if it contains a null character.
            out->emplace_back(s.GetString(), s.GetStringLength());
        }
        return true;
    };
    BundleGraph graph;
    for (const auto& b : doc["bundles"].GetArray()) {
        if (!b.IsObject() || !b.HasMember("name") || !b["name"].IsString())
            return fail("an entry has no name");
        std::string name(b["name"].GetString(), b["name"].GetStringLength());
        Node node;
        // Both lists are optional; a missing one stays empty, while one of the wrong type rejects
        // the whole manifest.
        if (b.HasMember("dependencies") && !readNames(b["dependencies"], &node.direct))
            return fail("dependencies of \"" + name + "\" are not a list of names");
        if (b.HasMember("allDependencies") && !readNames(b["allDependencies"], &node.all))
            return fail("allDependencies of \"" + name + "\" are not a list of names");
        // Tested explicitly because emplace would silently keep the first entry and drop the
        // second.
        if (graph.nodes_.count(name)) return fail("\"" + name + "\" is listed twice");
        graph.nodes_.emplace(std::move(name), std::move(node));
    }
    return graph;
}

// Writes the lists as they stand, so allDependencies comes out empty for bundles added but not yet
// resolved.
std::string BundleGraph::ToJson() const {
    rapidjson::StringBuffer out;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(out);
    w.SetIndent(' ', 1);
    auto names = [&w](const std::vector<std::string>& list) {
        w.StartArray();
        for (const auto& n : list) w.String(n.c_str(), static_cast<rapidjson::SizeType>(n.size()));
        w.EndArray();
    };
    w.StartObject();
    w.Key("format");
    w.Int(kFormat);
    w.Key("bundles");
    w.StartArray();
    for (const auto& [name, node] : nodes_) {
        w.StartObject();
        w.Key("name");
        w.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
        w.Key("dependencies");
        names(node.direct);
        w.Key("allDependencies");
        names(node.all);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return std::string(out.GetString(), out.GetSize());
}

std::vector<std::string> BundleGraph::GetAllAssetBundles() const {
    std::vector<std::string> out;
    out.reserve(nodes_.size());
    for (const auto& [name, node] : nodes_) out.push_back(name);
    return out;
}

std::vector<std::string> BundleGraph::GetDirectDependencies(std::string_view bundle) const {
    auto it = nodes_.find(bundle);
    return it == nodes_.end() ? std::vector<std::string>{} : it->second.direct;
}

// An unknown name and a bundle without dependencies both give an empty list, so callers cannot
// tell them apart here.
std::vector<std::string> BundleGraph::GetAllDependencies(std::string_view bundle) const {
    auto it = nodes_.find(bundle);
    return it == nodes_.end() ? std::vector<std::string>{} : it->second.all;
}

}  // namespace Engine
