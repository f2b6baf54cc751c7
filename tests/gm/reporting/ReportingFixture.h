#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/platform/MonotonicClock.h"
#include "engine/platform/Preferences.h"
#include "gm/core/KorGm.h"
#include "gm/reporting/KorGmPlayerProgress.h"
#include "gm/reporting/KorGmReporting.h"
#include "tests/gm/core/GmFixture.h"

namespace GmTests {

// A GM client built as the controller builds it (the facade, then initialization), with the
// service faked and the stopwatches on a clock the test moves.
class ReportingTest : public GmTest {
protected:
    ReportingTest() {
        Configure();
        Engine::MonotonicClock::Advance({});
    }
    ~ReportingTest() override { Engine::MonotonicClock::UseSystem(); }

    // The facade and its reporters; initialization is started but not answered.
    void Launch(bool persistent = false) {
        KorvexGM::KorGm facade(
            KorvexGM::Models::KorGmGameSettings("store-id", true, false, persistent));
        KorvexGM::KorGm::Initialize(std::make_shared<KorvexGM::KorGmConfig>(42, SecretKey));
    }
    // Answers the initialization with the given game settings.
    void AcceptInitialization(bool trackProgress = true, bool legacyMarketing = false) {
        for (int frame = 0; frame < 300 && Unanswered("initialize").empty(); ++frame)
            Run();
        ASSERT_FALSE(Unanswered("initialize").empty()) << "no initialization request";
        const std::size_t i = Unanswered("initialize").back();
        service.Answer(
            i, 200,
            Accepted(std::string(R"("gameSettings":{"trackProgress":)") +
                     (trackProgress ? "true" : "false") + R"(,"legacyMarketingEnabled":)" +
                     (legacyMarketing ? "true" : "false") + "}"));
        Run();
        ASSERT_TRUE(KorvexGM::KorGm::IsInitialized());
    }
    void LaunchInitialized(bool persistent = false, bool trackProgress = true) {
        Launch(persistent);
        AcceptInitialization(trackProgress);
    }

    // A fresh launch on the same data folder: a new world, the preferences read again from
    // disk, the same service.
    void Relaunch() {
        relaunched.reset();
        relaunched.emplace();
        Engine::Preferences::OpenShared(dataDir.path());
        service.Install();
        Configure();
    }
    Engine::World& Current() { return relaunched ? *relaunched : world; }
    void Run(int frames = 1) { Current().RunFrames(frames, 1.0f / 60.0f); }
    void RunSeconds(float seconds) { Current().RunFor(seconds, 60); }
    // Runs frames until the client has sent `count` requests to the path (at most 5 s).
    std::size_t Await(const std::string& path, std::size_t count = 1) {
        for (int frame = 0; frame < 300 && service.To(path).size() < count; ++frame)
            Run();
        const auto found = service.To(path);
        EXPECT_GE(found.size(), count) << "no request " << count << " to " << path;
        return found.size() >= count ? found[count - 1] : 0;
    }

    static KorvexGM::KorGmPlayerProgress& Progress() { return *KorvexGM::KorGm::PlayerProgress(); }
    static KorvexGM::KorGmReporting& Reporting() { return *KorvexGM::KorGm::Reporting(); }
    static void Elapse(double seconds) { Engine::MonotonicClock::AdvanceSeconds(seconds); }

    // A form field's value (empty when absent).
    std::string Field(std::size_t request, const std::string& name) const {
        for (const auto& [n, v] : service.FieldsOf(request)) {
            if (n == name) return v;
        }
        return {};
    }
    bool HasField(std::size_t request, const std::string& name) const {
        for (const auto& [n, v] : service.FieldsOf(request)) {
            if (n == name) return true;
        }
        return false;
    }
    // Requests to the path that have not been answered yet.
    std::vector<std::size_t> Unanswered(const std::string& path) const {
        std::vector<std::size_t> open;
        for (std::size_t i : service.To(path)) {
            if (!service.sent[i].answered) open.push_back(i);
        }
        return open;
    }
    static std::string Stored(const char* key) {
        return Engine::Preferences::Shared().GetString(key);
    }
    static bool IsStored(const char* key) { return Engine::Preferences::Shared().HasKey(key); }

    std::optional<Engine::World> relaunched;
};

inline const char* const OkReply = R"({"ServerReturnCode":0})";

}  // namespace GmTests
