// Watches a content source tree for saved changes (inotify), every folder of it, folders made
// later included. Editors' scratch files (names starting with "." or "#", ending with "~",
// ".swp", ".swx", ".tmp", vim's "4913") are not changes; neither is anything in a hidden folder.
//
// `Poll` never blocks: it drains what the kernel has queued and answers, once the tree has been
// quiet for `settle` after the last change, the files that changed since the previous answer.
#pragma once

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "util/Result.h"

namespace Tovela::Player {

class SourceWatcher {
public:
    SourceWatcher() = default;
    ~SourceWatcher();
    SourceWatcher(const SourceWatcher&) = delete;
    SourceWatcher& operator=(const SourceWatcher&) = delete;

    [[nodiscard]] Status Start(const std::string& root);
    // Changed paths relative to the root, sorted, once things have settled; empty otherwise.
    std::vector<std::string> Poll(std::chrono::milliseconds settle = std::chrono::milliseconds(60));
    // Blocks until something happens in the tree or `timeout` passes.
    void Wait(std::chrono::milliseconds timeout) const;

private:
    void AddTree(const std::string& dir);
    void Drain();

    int fd_ = -1;
    std::string root_;
    std::map<int, std::string> dirs_;  // watch descriptor → folder relative to the root ("" the root)
    std::set<std::string> pending_;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace Tovela::Player
