/*
 * Checks coroutine tasks that belong to a component: when they start, in which frame they resume,
 * and when their frames are freed. StartTask runs the body at once up to its first unfinished
 * wait; later frames check the wait and resume the task when it is over. The coroutines write what
 * they reach to g_log, and the tests compare that log, frame numbers and reference counts with
 * what stepping by hand should give. The clock moves a fixed 0.1 s per frame.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Task.h"
#include "platform/engine/Time.h"
#include "support/EngineTestFixture.h"

using namespace Engine;

namespace {

std::vector<std::string> g_log;

// The least an awaited operation needs here: co_await on a shared pointer to it works through
// IsDone().
struct Flag {
    bool done = false;
    bool IsDone() const { return done; }
};

class Host : public Behaviour {
public:
    std::shared_ptr<Flag> flag;
    void Update() override {
        // An operation advanced by a tick: its waiter resumes in the same frame, after Update.
        if (flag && Time::frameCount() == 3) {
            flag->done = true;
            g_log.push_back("tick finished op");
        }
    }
};

Task Steps() {
    g_log.push_back("start");
    co_await NextFrame();
    g_log.push_back("frame " + std::to_string(Time::frameCount()));
    co_await WaitForSeconds(0.5f);
    g_log.push_back("after 0.5s at " + std::to_string(Time::frameCount()));
}

Task AwaitOp(std::shared_ptr<Flag> op) {
    co_await op;
    g_log.push_back("op done at frame " + std::to_string(Time::frameCount()));
}

Task Inner() {
    g_log.push_back("inner");
    co_await NextFrame();
    g_log.push_back("inner end");
}

Task Outer() {
    co_await Inner();
    g_log.push_back("outer resumed");
}

// The frame holds the token twice, as parameter and as local, so a weak pointer to it tells from
// outside whether the frame was destroyed.
Task Forever(std::shared_ptr<Flag> op, std::shared_ptr<int> token) {
    auto keep = token;  // freed only if the frame is destroyed
    co_await op;
    g_log.push_back("never");
}

// Destroys the owner while this body is running. The frame has to last until the next co_await;
// there the task ends, so the line after the destruction is logged and the last one is not.
Task DestroyOwnerObject(GameObject* target) {
    co_await NextFrame();
    Object::DestroyImmediate(target);
    g_log.push_back("continued after destroying");
    co_await NextFrame();
    g_log.push_back("should not run");
}

// Owning predicates, ready at once and later: what they own is released exactly once.
Task WaitOwning(std::shared_ptr<Flag> ready, std::shared_ptr<Flag> later) {
    // The lambda captures nothing; what it needs is handed to WaitUntil as extra arguments, which
    // the wait owns and passes back on each check.
    co_await WaitUntil([](const std::shared_ptr<Flag>& f) { return f->IsDone(); }, ready);
    g_log.push_back("ready at once, frame " + std::to_string(Time::frameCount()));
    co_await WaitUntil([](const std::shared_ptr<Flag>& f, const std::string& tag) { return f->IsDone() && tag == "x"; },
                       later, std::string("x"));
    g_log.push_back("later, frame " + std::to_string(Time::frameCount()));
    bool local = true;
    // This temporary lambda captures by reference and owns nothing, so it may be passed directly.
    // The std::function below owns a pointer and is therefore named first.
    co_await WaitUntil([&local] { return local; });
    std::function<bool()> named = [later] { return later->IsDone(); };
    co_await WaitUntil(named);
    g_log.push_back("by reference and named");
}

// A wait whose predicate, on its second check, ends its own task through `end` and then still
// reads what it owns and what its frame holds.
Task WaitEndingItself(std::function<void()> end, std::shared_ptr<std::string> owned) {
    std::string local = "frame local";
    int checks = 0;
    co_await WaitUntil(
        [](std::function<void()>* finish, const std::shared_ptr<std::string>& s, std::string* frame, int* count) {
            // The first check finds the count at 1 and keeps waiting; the second, in the next
            // frame, ends the task.
            if (++*count < 2) return false;
            (*finish)();
            g_log.push_back(*s + ", " + *frame);
            return true;
        },
        &end, owned, &local, &checks);
    g_log.push_back("never");
}

// A temporary lambda with owning captures inside co_await is what g++ 12 frees twice: refused.
struct OwningPredicate {
    std::shared_ptr<int> owned;
    bool operator()() const { return true; }
};
// The same owning type is refused as a temporary and accepted as a named object; a plain function
// pointer owns nothing and passes as a temporary.
static_assert(!std::is_constructible_v<WaitUntil, OwningPredicate>);
static_assert(std::is_constructible_v<WaitUntil, OwningPredicate&>);
static_assert(std::is_constructible_v<WaitUntil, bool (*)()>);

class TaskTest : public Tovela::Test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_log.clear();
        Runtime::Get().UseSteppedClock(0.1);
    }
};

TEST_F(TaskTest, RunsAtOnceThenPerFrameAndAfterSeconds) {
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    // Starting logs at frame 0. The first wait ends in frame 1 at 0.1 s, and the half second from
    // there ends at 0.6 s, in frame 6; at frame 5 only 0.4 s of it have gone by.
    host->StartTask(Steps());
    EXPECT_EQ(g_log, (std::vector<std::string>{"start"}));
    Frames(1);
    EXPECT_EQ(g_log.back(), "frame 1");
    Frames(4);  // 0.4 s
    EXPECT_EQ(g_log.size(), 2u);
    Frames(1);  // 0.5 s
    EXPECT_EQ(g_log.back(), "after 0.5s at 6");
}

TEST_F(TaskTest, AwaitedOperationResumesInFrameItFinishes) {
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    host->flag = std::make_shared<Flag>();
    host->StartTask(AwaitOp(host->flag));
    // Host finishes the flag in the Update of frame 3, and the waiter must run later in that same
    // frame, not in frame 4.
    Frames(3);
    EXPECT_EQ(g_log, (std::vector<std::string>{"tick finished op", "op done at frame 3"}));
}

TEST_F(TaskTest, FinishedOperationContinuesWithoutGivingUpTheFrame) {
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    auto op = std::make_shared<Flag>();
    op->done = true;
    // No frame has run yet, so frame 0 in the log proves that the task passed the finished
    // operation without suspending.
    host->StartTask(AwaitOp(op));
    EXPECT_EQ(g_log, (std::vector<std::string>{"op done at frame 0"}));
}

TEST_F(TaskTest, PredicatesKeepWhatTheyOwnUntilTheWaitEnds) {
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    auto ready = std::make_shared<Flag>();
    ready->done = true;
    auto later = std::make_shared<Flag>();
    host->StartTask(WaitOwning(ready, later));
    EXPECT_EQ(g_log, (std::vector<std::string>{"ready at once, frame 0"}));
    EXPECT_EQ(ready.use_count(), 2);  // the task's parameter; the wait let go of its copy once
    Frames(2);
    EXPECT_EQ(g_log.size(), 1u);
    // One frame carries the task through the rest: once this wait ends, the two after it are
    // already true and do not suspend.
    later->done = true;
    Frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"ready at once, frame 0", "later, frame 3", "by reference and named"}));
    Frames(1);
    EXPECT_EQ(ready.use_count(), 1);
    EXPECT_EQ(later.use_count(), 1);
}

TEST_F(TaskTest, NestedTaskIsAwaitedToItsEnd) {
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    TaskHandle h = host->StartTask(Outer());
    EXPECT_EQ(g_log, (std::vector<std::string>{"inner"}));
    EXPECT_FALSE(h.IsDone());
    Frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"inner", "inner end", "outer resumed"}));
    EXPECT_TRUE(h.IsDone());
}

TEST_F(TaskTest, TasksEndWithTheirComponent) {
    struct Case {
        const char* name;
        std::function<void(GameObject*)> end;
    };
    std::vector<Case> cases = {
        {"deferred destroy", [](GameObject* go) { Object::Destroy(go); }},
        {"immediate destroy", [](GameObject* go) { Object::DestroyImmediate(go); }},
        {"deactivate", [](GameObject* go) { go->SetActive(false); }},
        {"destroy parent", [](GameObject* go) { Object::Destroy(go->transform()->parent()->gameObject()); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_log.clear();
        GameObject* parent = GameObject::Create("P");
        Ref<GameObject> parentRef(parent);
        GameObject* go = GameObject::Create("H", parent->transform());
        auto* host = go->AddComponent<Host>();
        auto never = std::make_shared<Flag>();
        auto token = std::make_shared<int>(7);
        std::weak_ptr<int> watch = token;
        TaskHandle h = host->StartTask(Forever(never, token));
        // Drops the test's own reference; from here only the task frame keeps the value alive.
        token.reset();
        Frames(1);
        EXPECT_FALSE(watch.expired());
        c.end(go);
        // The deferred destroy takes effect in a frame, so the checks come after one.
        Frames(1);
        EXPECT_TRUE(h.IsDone());
        EXPECT_TRUE(watch.expired()) << "the task frame was not freed";
        // A task still waiting would now resume and log "never".
        never->done = true;
        Frames(1);
        EXPECT_TRUE(g_log.empty());
        Object::DestroyImmediate(parentRef.Get());  // may be gone already
    }
}

TEST_F(TaskTest, TaskThatDestroysItsOwnObjectEnds) {
    GameObject* go = GameObject::Create("H");
    auto* host = go->AddComponent<Host>();
    host->StartTask(DestroyOwnerObject(go));
    Frames(3);
    EXPECT_EQ(g_log, (std::vector<std::string>{"continued after destroying"}));
    EXPECT_EQ(Runtime::Get().liveTaskCount(), 0u);
}

TEST_F(TaskTest, APredicateThatEndsItsOwnTaskReturnsIntoAWaitAndAFrameThatStillExist) {
    struct Case {
        const char* name;
        std::function<void(GameObject*)> end;
    };
    const std::vector<Case> cases = {
        {"its object destroyed", [](GameObject* go) { Object::DestroyImmediate(go); }},
        {"the runtime reset", [](GameObject*) { Runtime::Get().Reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_log.clear();
        Runtime::Get().UseSteppedClock(0.1);
        GameObject* go = GameObject::Create("H");
        auto owned = std::make_shared<std::string>("owned");
        std::weak_ptr<std::string> watch = owned;
        // The predicate calls this while its wait is being checked, so neither the wait nor the
        // frame may be freed before it returns. It then returns true, yet the task must not go on
        // to log "never".
        go->AddComponent<Host>()->StartTask(WaitEndingItself([go, &c] { c.end(go); }, owned));
        owned.reset();
        Frames(3);
        EXPECT_EQ(g_log, (std::vector<std::string>{"owned, frame local"}));
        EXPECT_EQ(Runtime::Get().liveTaskCount(), 0u);
        EXPECT_TRUE(watch.expired()) << "the wait was not freed";
    }
}

TEST_F(TaskTest, StartOnDestroyedOrInactiveComponentDoesNotRun) {
    Log::Capture capture;
    GameObject* go = GameObject::Create("H");
    auto* host = go->AddComponent<Host>();
    go->SetActive(false);
    // An inactive owner gets no task: the handle is done at once, and activating the object later
    // does not start it.
    TaskHandle h = host->StartTask(Steps());
    EXPECT_TRUE(h.IsDone());
    go->SetActive(true);
    Ref<Host> ref(host);
    Object::DestroyImmediate(go);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(capture->Texts(LogLevel::Error).size(), 1u);
}

TEST_F(TaskTest, TimedCallsFireOnScaledTimeAndCancel) {
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    int once = 0, repeat = 0;
    host->Invoke([&] { ++once; }, 0.25f);
    // Due at 0.1, 0.3 and 0.5 s, so it has run once by 0.2 s and three times by 0.5 s. The single
    // call due at 0.25 s fires in the frame that reaches 0.3 s.
    int id = host->InvokeRepeating([&] { ++repeat; }, 0.1f, 0.2f);
    Frames(2);  // 0.2 s
    EXPECT_EQ(once, 0);
    EXPECT_EQ(repeat, 1);
    Frames(1);  // 0.3 s
    EXPECT_EQ(once, 1);
    Frames(2);  // 0.5 s
    EXPECT_EQ(repeat, 3);
    host->CancelInvoke(id);
    Frames(5);
    EXPECT_EQ(repeat, 3);
    EXPECT_EQ(once, 1);
    // At scale 0 the scaled time stands still, so five frames bring the call no nearer; one frame
    // at scale 1 adds 0.1 s and it fires.
    Time::SetTimeScale(0);
    host->Invoke([&] { ++once; }, 0.1f);
    Frames(5);
    EXPECT_EQ(once, 1);
    Time::SetTimeScale(1);
    Frames(1);
    EXPECT_EQ(once, 2);
}

// Meant for an operation that is already done, so that the loop gives up the frame only when the
// task time budget makes it.
Task CountFinished(std::shared_ptr<Flag> op, int* count) {
    for (int i = 0; i < 1000; ++i) {
        co_await op;
        ++*count;
    }
}

TEST_F(TaskTest, LongLoopOverFinishedWorkIsSlicedByTheBudget) {
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    auto op = std::make_shared<Flag>();
    op->done = true;
    int count = 0;
    Runtime::Get().SetTaskTimeBudget(0);  // no limit: all in one go
    host->StartTask(CountFinished(op, &count));
    EXPECT_EQ(count, 1000);
    // A budget of a nanosecond gives up the frame at every await.
    count = 0;
    Runtime::Get().SetTaskTimeBudget(1e-9);
    host->StartTask(CountFinished(op, &count));
    // Starting gets at most two rounds through. Ten frames then have to bring the loop to at least
    // 10, which shows it goes on, but not to its end at 1000.
    EXPECT_LT(count, 3);
    Frames(10);
    EXPECT_GE(count, 10);
    EXPECT_LT(count, 1000);
}

}  // namespace
