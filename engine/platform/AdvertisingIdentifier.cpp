/*
 * Queues callbacks in one function-local static state, from which a frame hook gives each batch
 * the same answer.
 */
#include "engine/platform/AdvertisingIdentifier.h"

#include <utility>
#include <vector>

#include "engine/platform/FrameHooks.h"

namespace Engine {

namespace {

struct Requests {
    std::vector<AdvertisingIdentifier::Callback> waiting;
    std::optional<AdvertisingIdentifier::Answer> override;
    bool never = false;
};

Requests& State() {
    static Requests requests;
    return requests;
}

}  // namespace

void AdvertisingIdentifier::Request(Callback onAnswer) {
    // Calling an empty std::function during delivery would throw.
    if (!onAnswer) return;
    FrameHooks::Add(&DeliverAnswers);
    State().waiting.push_back(std::move(onAnswer));
}

void AdvertisingIdentifier::DeliverAnswers() {
    Requests& state = State();
    // Requests held back by never stay queued until it is cleared.
    if (state.never || state.waiting.empty()) return;
    // Copied up front, so a callback that changes the override affects only later batches.
    const Answer answer = state.override.value_or(
        Answer{"", false, "The advertising identifier is not available on this platform"});
    // A callback may make a new request; it is answered at the next frame.
    for (const Callback& callback : std::exchange(state.waiting, {}))
        callback(answer);
}

void AdvertisingIdentifier::SetAnswerOverride(std::optional<Answer> answer) {
    State().override = std::move(answer);
}

void AdvertisingIdentifier::SetNeverAnswers(bool never) {
    State().never = never;
}

void AdvertisingIdentifier::Reset() {
    // The hook is not removed here; with nothing waiting it returns at once.
    State() = Requests();
}

}  // namespace Engine
