#pragma once

#include <functional>
#include <optional>
#include <string>

namespace Engine {

// The platform's advertising identifier. This platform has none: each request is answered
// at the start of the next frame, without an id and with an error text saying so. Tests can
// have requests answered with a given id (the all-zero one included), or never.
class AdvertisingIdentifier {
public:
    struct Answer {
        std::string advertisingId;
        bool trackingEnabled = false;
        std::string error;
    };
    using Callback = std::function<void(const Answer&)>;

    static void Request(Callback onAnswer);

    // The answer to give instead of the platform's; absent goes back to the platform's.
    static void SetAnswerOverride(std::optional<Answer> answer);
    // Keeps requests unanswered (true) until switched back.
    static void SetNeverAnswers(bool never);
    // Drops unanswered requests and both overrides.
    static void Reset();

private:
    // Answers the requests made before this call: a hook of the frame's start, added by the
    // first request.
    static void DeliverAnswers();
};

}  // namespace Engine
