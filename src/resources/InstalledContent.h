// What the resource loaders need to know of the installed content, without knowing who keeps
// it: whether the local manifest lists a bundle (only listed bundles are opened from disk),
// where the update server keeps a bundle the install lacks, and storing a bundle fetched on
// demand so that it counts as installed from then on.
//
// The launch layer's update manager provides it (it holds the manifests) and registers itself
// when it is created. Without a provider nothing counts as installed and nothing can be fetched,
// which is also what an update manager without manifests answers.
//
// Not for: reading or writing manifests (the launch layer owns their format and their crash
// safety). Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace Tovela {

class InstalledContent {
public:
    virtual ~InstalledContent() = default;

    // True when the local manifest lists `path` (a bundle name).
    virtual bool IsInstalled(const std::string& path) = 0;
    // The URL of `path` on the update server; "" (with an error line) when the server's
    // manifest does not list it.
    virtual std::string DownloadUrl(const std::string& path) = 0;
    // Stores bytes fetched for `path` and records them as installed. False (with an error line)
    // when they do not match the server's record or cannot be written; nothing is stored then.
    virtual bool StoreDownloaded(const std::string& path, std::string_view bytes) = 0;

    // The registered provider, or none.
    static InstalledContent* Current() { return current_; }
    // Registers `content` (none: unregisters). A provider unregisters itself when it goes.
    static void Register(InstalledContent* content) { current_ = content; }

private:
    static inline InstalledContent* current_ = nullptr;
};

}  // namespace Tovela
