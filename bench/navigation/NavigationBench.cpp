// The navigation framework driven through Nav on the example views of content/ui/: a popup
// from its request to its closed report, a wait list of 100 popups drained, and the frame
// while nothing changes, each beside the frame (or the bare view work) it builds on.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/game/CountingAllocator.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "navigation/Nav.h"
#include "navigation/examples/ExampleViews.h"

namespace {

using KorvexNavigation::Nav;
using KorvexNavigation::PopupView;
using KorvexNavigation::Models::NavigationType;
using KorvexNavigation::Models::PopupParams;

constexpr float kFrame = 1.0f / 60;

// A world with the navigation object of content/ui/, its managers started.
struct NavWorld {
    NavWorld() {
        KorvexNavigation::Examples::RegisterExampleTypes();
        Engine::Resources::SetContentDir(RICOCHET_CONTENT_DIR);
        if (const Engine::Template* t = Engine::Resources::Load("UI/Navigation")) {
            navigation = world.scene().Instantiate(*t);
        }
        world.Step(kFrame);
    }
    bool Ready() const { return navigation && Nav::Popup(); }

    Engine::World world;
    Engine::GameObject* navigation = nullptr;
};

// Steps frames until `done` holds; the number of frames, or -1 past `limit`.
template <class Done>
int StepUntil(Engine::World& world, Done done, int limit = 600) {
    for (int frames = 0; frames < limit; ++frames) {
        if (done()) return frames;
        world.Step(kFrame);
    }
    return done() ? limit : -1;
}

// After a second of settling, one frame per iteration, with the heap allocations per frame.
void StepCountingAllocations(benchmark::State& state, Engine::World& world) {
    for (int i = 0; i < 60; ++i)
        world.Step(kFrame);
    const std::size_t before = GameBench::AllocationCount();
    for (auto _ : state)
        world.Step(kFrame);
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(GameBench::AllocationCount() - before) / state.iterations());
}

// The frame of the navigation world with no view shown: the floor of the figures below. Heap
// allocations per frame are counted; none are expected.
void BM_IdleFrame(benchmark::State& state) {
    NavWorld nav;
    if (!nav.Ready()) return state.SkipWithError("the navigation object did not load");
    StepCountingAllocations(state, nav.world);
}
BENCHMARK(BM_IdleFrame);

// The same frame while a panel and a popup are shown and nothing changes.
void BM_IdleFrameWithPanelAndPopup(benchmark::State& state) {
    NavWorld nav;
    if (!nav.Ready()) return state.SkipWithError("the navigation object did not load");
    Nav::Panel()->Open("MainMenuPanel");
    Nav::Popup()->Register("QueuePopup");
    bool opened = false;
    Nav::Popup()->Opened.Add([&](const std::string&) { opened = true; });
    if (StepUntil(nav.world, [&] { return opened; }) < 0)
        return state.SkipWithError("the popup did not open");
    StepCountingAllocations(state, nav.world);
    if (!Nav::Popup()->ActiveView()) state.SkipWithError("the popup closed");
}
BENCHMARK(BM_IdleFrameWithPanelAndPopup);

// The same frame while a popup waits behind the master switch over a panel that lists it:
// the wait-list routine checks again every frame, and nothing changes.
void BM_IdleFrameWithPopupWaiting(benchmark::State& state) {
    NavWorld nav;
    if (!nav.Ready()) return state.SkipWithError("the navigation object did not load");
    Nav::Panel()->Open("ShopPanel");
    Nav::Popup()->ShouldOpenPopup = false;
    Nav::Popup()->Register("StackPopup");
    StepCountingAllocations(state, nav.world);
    if (Nav::Popup()->ActiveView() || Nav::Popup()->IsQueueStackEmpty())
        state.SkipWithError("the popup did not wait");
}
BENCHMARK(BM_IdleFrameWithPopupWaiting);

// Baseline of the next one: the popup view opened and closed by hand, without the manager,
// its wait list or its routine.
void BM_PopupViewOpenCloseByHand(benchmark::State& state) {
    NavWorld nav;
    if (!nav.Ready()) return state.SkipWithError("the navigation object did not load");
    PopupView* popup = Nav::Popup()->GetPopupView("StackPopup");
    int closed = 0;
    auto params = std::make_shared<PopupParams>("StackPopup");
    params->CloseCallback = [&](bool) { ++closed; };
    for (auto _ : state) {
        popup->OpenPopup(params);
        popup->ClosePopupNow();
    }
    if (closed != state.iterations()) state.SkipWithError("a close was not reported");
}
BENCHMARK(BM_PopupViewOpenCloseByHand);

// A popup registered through Nav, opened by the wait-list routine, closed through Nav, until
// its close callback reports (and the manager has gone idle again, so that every iteration
// starts alike). The popup opens and closes without animation.
void BM_PopupRequestToClosedReport(benchmark::State& state) {
    NavWorld nav;
    if (!nav.Ready()) return state.SkipWithError("the navigation object did not load");
    int allClosed = 0;
    Nav::Popup()->AllPopupsClosed.Add([&] { ++allClosed; });
    int frames = 0, closed = 0;
    for (auto _ : state) {
        auto params = std::make_shared<PopupParams>("StackPopup", NavigationType::Queue);
        params->CloseCallback = [&](bool) { ++closed; };
        Nav::Popup()->Register(params);
        const int open = StepUntil(nav.world, [] { return Nav::Popup()->ActiveView() != nullptr; });
        Nav::Popup()->Close();
        const int before = allClosed;
        const int idle = StepUntil(nav.world, [&] { return allClosed > before; });
        if (open < 0 || idle < 0) return state.SkipWithError("the popup did not open and close");
        frames += open + idle;
    }
    if (closed != state.iterations()) state.SkipWithError("a close was not reported");
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / state.iterations());
}
BENCHMARK(BM_PopupRequestToClosedReport);

// Baseline of the previous one: as many idle frames as one popup takes there (its
// "frames" counter).
void BM_FourIdleFrames(benchmark::State& state) {
    NavWorld nav;
    if (!nav.Ready()) return state.SkipWithError("the navigation object did not load");
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i)
            nav.world.Step(kFrame);
    }
}
BENCHMARK(BM_FourIdleFrames);

// 100 popups registered at once and drained: each is closed as soon as it is active, and the
// iteration ends when the manager reports all closed.
void BM_QueueOf100Drained(benchmark::State& state) {
    NavWorld nav;
    if (!nav.Ready()) return state.SkipWithError("the navigation object did not load");
    int allClosed = 0, closed = 0;
    Nav::Popup()->AllPopupsClosed.Add([&] { ++allClosed; });
    Nav::Popup()->Closed.Add([&](const std::string&) { ++closed; });
    int frames = 0;
    for (auto _ : state) {
        const int closedBefore = closed, allBefore = allClosed;
        for (int i = 0; i < 100; ++i)
            Nav::Popup()->Register("StackPopup", NavigationType::Queue);
        const int n = StepUntil(
            nav.world,
            [&] {
                if (Nav::Popup()->ActiveView()) Nav::Popup()->Close();
                return allClosed > allBefore && Nav::Popup()->IsQueueStackEmpty();
            },
            100 * 60);
        if (n < 0 || closed - closedBefore != 100)
            return state.SkipWithError("the wait list did not drain");
        frames += n;
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / state.iterations());
}
BENCHMARK(BM_QueueOf100Drained)->Unit(benchmark::kMillisecond);

}  // namespace
