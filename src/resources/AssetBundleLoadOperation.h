// The awaitable base of the asset bundle manager's asynchronous operations.
//
// A frame task waits on one with `co_await op;` (the engine resumes it in the frame in which
// `IsDone()` turns true). The manager's per-frame step calls `Advance()` on every operation in
// progress before frame tasks resume, so a task that sees its operation done also sees the
// operation's result stored and the bundle registered.
#pragma once

namespace Tovela {

class AssetBundleLoadOperation {
public:
    virtual ~AssetBundleLoadOperation() = default;

    // True while the operation must stay in progress; false once its result is stored.
    virtual bool Advance() = 0;
    virtual bool IsDone() const = 0;
};

}  // namespace Tovela
