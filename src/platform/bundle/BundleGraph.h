// The dependency graph of every bundle of one content build, as the bundle manifest stores it.
//
// The content build fills it with each bundle's direct dependencies and writes it out with the
// complete (transitive) list precomputed; the client only reads the lists back. The complete
// list of a bundle is ordered so that a bundle comes after everything it depends on (ties by
// name), never holds the bundle itself, and is finite even when bundles depend on each other in
// a circle.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class BundleGraph {
public:
    static constexpr int kFormat = 1;

    void AddBundle(const std::string& name, std::vector<std::string> directDependencies = {});
    // Computes the complete lists. A direct dependency on a bundle that was never added is an
    // error (named in `error`), since the client could not open it.
    bool Resolve(std::string* error);

    static std::optional<BundleGraph> Parse(std::string_view json, std::string* error);
    std::string ToJson() const;

    std::vector<std::string> GetAllAssetBundles() const;
    std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;
    std::vector<std::string> GetAllDependencies(std::string_view bundle) const;

private:
    struct Node {
        std::vector<std::string> direct;
        std::vector<std::string> all;
    };
    std::map<std::string, Node, std::less<>> nodes_;
};

}  // namespace Engine
