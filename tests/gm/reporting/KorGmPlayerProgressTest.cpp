/*
 * Drives the progress tracker through a scripted service, stored preferences and a clock moved by
 * the tests, and checks what it sends and keeps on disk. A started step runs until it is stopped,
 * then joins the finalized steps, or the waiting ones while a report is in flight, and leaves
 * storage once a reply counts as delivered. Level steps can take their number from a stored
 * counter that a win moves on. The tests therefore prepare the preferences before launching, and
 * answer awaited requests by their index in the service's list. Running steps are stored
 * separately, on a pause or a quit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Preferences.h"
#include "gm/core/KorGmControllerBase.h"
#include "tests/gm/reporting/ReportingFixture.h"

namespace {

using Engine::LogChannel;
using GmTests::OkReply;
using KorvexGM::KorGmControllerBase;
using KorvexGM::KorGmPlayerProgress;

constexpr const char* Path = "updatePlayerProgress";

// Expected JSON of one step, with the members in the order the tracker writes them, since whole
// strings are compared. The name goes in unescaped, so a name with quotes needs its JSON written
// out by hand. Step("L001", 1, 12, 1) gives
// {"stepName":"L001","stepCount":1,"stepDuration":12,"status":1}.
std::string Step(const std::string& name, int count, int duration, int status) {
    return R"({"stepName":")" + name + R"(","stepCount":)" + std::to_string(count) +
           R"(,"stepDuration":)" + std::to_string(duration) + R"(,"status":)" +
           std::to_string(status) + "}";
}

class PlayerProgressTracking : public GmTests::ReportingTest {
protected:
    // Past the first launch: no "GameStart" step.
    static void SkipGameStart() {
        // Has to be set before the launch, because on a first launch GameStart is already running
        // right after it. The value 1 is what a first launch leaves behind once its first level
        // has started.
        Engine::Preferences::Shared().SetInt(KorGmPlayerProgress::GameStartKey, 1);
    }
    // Plays a level of the tracker's counter for `seconds` and stops it.
    static void PlayLevel(double seconds, int status) {
        // Without an argument the level comes from the stored counter, so two losses in a row play
        // the same level, while a run after a win plays the next one.
        Progress().StartProgress();
        Elapse(seconds);
        Progress().StopProgress(status);
    }
};

TEST_F(PlayerProgressTracking, FirstLaunchReportsGameStartThenTheFirstLevel) {
    Launch();
    ASSERT_TRUE(Progress().NonFinalizedProgress().ContainsKey("GameStart"));
    Elapse(3);
    AcceptInitialization();
    Progress().StartProgress();
    EXPECT_EQ(Engine::Preferences::Shared().GetInt(KorGmPlayerProgress::GameStartKey), 1);
    EXPECT_TRUE(Progress().NonFinalizedProgress().ContainsKey("L001"));

    // Await returns an index into service.sent; a second argument asks for the nth request to that
    // endpoint.
    const std::size_t first = Await(Path);
    const auto& request = service.sent[first].request;
    EXPECT_EQ(request.url, std::string(Url) + "/updatePlayerProgress");
    EXPECT_EQ(request.timeoutSeconds, 10);
    EXPECT_EQ(service.FieldsOf(first),
              (GmTests::Fields{{"clientApiVersion", "1.1"},
                               {"secretKey", SecretKey},
                               {"gameId", "42"},
                               {"playerId", "1234"},
                               {"progress", "[" + Step("GameStart", 1, 3, 1) + "]"}}));
    service.Answer(first, 200, OkReply);
    Run();

    // 12.5 s is reported as 12, since durations round to whole seconds with halves to even. L001
    // had started before the first report was checked, yet is missing from it because it was still
    // running.
    Elapse(12.5);
    Progress().StopProgress(1);
    EXPECT_EQ(Engine::Preferences::Shared().GetInt(KorGmPlayerProgress::ProgressLevel), 2);
    const std::size_t second = Await(Path, 2);
    EXPECT_EQ(Field(second, "progress"), "[" + Step("L001", 1, 12, 1) + "]");
    service.Answer(second, 200, OkReply);
    Run(3);
    EXPECT_FALSE(IsStored(KorGmPlayerProgress::PlayerProgressKey));
    EXPECT_EQ(Progress().FinalizedProgress().Count(), 0u);
}

TEST_F(PlayerProgressTracking, StepsWithTheSameNameAndOutcomeMergeWhileNothingIsDelivered) {
    SkipGameStart();
    Engine::Preferences::Shared().SetInt(KorGmPlayerProgress::ProgressLevel, 3);
    Launch();  // initialization stays unanswered, so no send gets through
    // Keys are the step name followed by the status, so the two losses of level 3 share L0030 and
    // merge into count 2 and duration 10 + 20 = 30. The win gets L0031 and stays apart.
    PlayLevel(10, 0);
    Run(2);
    PlayLevel(20, 0);
    PlayLevel(5, 1);  // while a refused send may still be registered: it waits and merges too
    Run(3);
    EXPECT_EQ(Progress().FinalizedProgress().Keys(), (std::vector<std::string>{"L0030", "L0031"}));
    EXPECT_EQ(Stored(KorGmPlayerProgress::PlayerProgressKey),
              R"({"m_keys":["L0030","L0031"],"m_values":[)" + Step("L003", 2, 30, 0) + "," +
                  Step("L003", 1, 5, 1) + "]}");
    EXPECT_EQ(Engine::Preferences::Shared().GetInt(KorGmPlayerProgress::ProgressLevel), 4);
    EXPECT_TRUE(service.To(Path).empty());

    // Once initialized, one report carries both, sent once however many sends were refused.
    AcceptInitialization();
    const std::size_t sent = Await(Path);
    EXPECT_EQ(Field(sent, "progress"),
              "[" + Step("L003", 2, 30, 0) + "," + Step("L003", 1, 5, 1) + "]");
    Run(3);
    EXPECT_EQ(service.To(Path).size(), 1u);
    // Each stop may ask for a send while an earlier one is still registered; none of them may try
    // to start a duplicate coroutine.
    EXPECT_EQ(CountLogged(LogChannel::Error, "Coroutine ALREADY exists"), 0);
}

TEST_F(PlayerProgressTracking, AStepStoppedDuringASendIsStoredAndReportedRightAfterIt) {
    SkipGameStart();
    LaunchInitialized();
    PlayLevel(4, 1);
    const std::size_t first = Await(Path);
    PlayLevel(6, 0);  // level 2, lost, while the first report is in flight
    // The new step is held apart from the finalized ones during the send, so accepting the first
    // report can clear what was sent without losing this one.
    ASSERT_EQ(Progress().WaitingProgress().size(), 1u);
    // Both are kept on disk until the service has them.
    EXPECT_EQ(Stored(KorGmPlayerProgress::PlayerProgressKey),
              R"({"m_keys":["L0011","L0020"],"m_values":[)" + Step("L001", 1, 4, 1) + "," +
                  Step("L002", 1, 6, 0) + "]}");

    service.Answer(first, 200, OkReply);
    // Nothing new is played here: the accepted reply alone has to set off the report of the
    // waiting step.
    const std::size_t followUp = Await(Path, 2);
    EXPECT_EQ(Field(followUp, "progress"), "[" + Step("L002", 1, 6, 0) + "]");
    EXPECT_EQ(Stored(KorGmPlayerProgress::PlayerProgressKey),
              R"({"m_keys":["L0020"],"m_values":[)" + Step("L002", 1, 6, 0) + "]}");
    service.Answer(followUp, 200, OkReply);
    Run(3);
    EXPECT_FALSE(IsStored(KorGmPlayerProgress::PlayerProgressKey));
    EXPECT_EQ(service.To(Path).size(), 2u);
}

// Which replies count as delivered. Failures of the service or the transport keep the steps
// and retry after 10 s; replies the service gave deliberately are final, as before.
TEST_F(PlayerProgressTracking, OnlyRepliesTheServiceGaveCountAsDelivered) {
    // One reply and whether it ends the report. The status alone does not decide: 404 with a
    // parsed object and code 2 is final, whereas 200 with code -1, or with a body that is not a
    // JSON object, is retried. With 429, 500 and 503 even a readable code does not help.
    struct Case {
        const char* name;
        long status;  // 0: no reply at all
        const char* body;
        bool delivered;
    };
    const Case cases[] = {
        {"time-out", 0, "", false},
        {"500 with a parsed body", 500, R"({"ServerReturnCode":0})", false},
        {"503 with another code", 503, R"({"ServerReturnCode":3})", false},
        {"429", 429, R"({"ServerReturnCode":0})", false},
        {"code -1", 200, R"({"ServerReturnCode":-1})", false},
        {"code \"-1\"", 200, R"({"ServerReturnCode":"-1"})", false},
        {"malformed", 200, "{\"ServerReturnCode\":", false},
        {"not an object", 200, "[0]", false},
        {"empty", 200, "", false},
        {"accepted", 200, OkReply, true},
        {"refused with another code", 200, R"({"ServerReturnCode":3})", true},
        {"404 with a parsed body", 404, R"({"ServerReturnCode":2})", true},
    };
    SkipGameStart();
    LaunchInitialized();
    std::size_t requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A loss keeps the counter in place, so each case reports L001. Each case also ends with
        // its step delivered, so counts do not add up from one case to the next.
        PlayLevel(2, 0);
        const std::size_t sent = Await(Path, ++requests);
        const std::string body = Field(sent, "progress");
        if (c.status == 0) {
            service.Fail(sent);
        } else {
            service.Answer(sent, c.status, c.body);
        }
        Run(2);
        if (c.delivered) {
            EXPECT_FALSE(IsStored(KorGmPlayerProgress::PlayerProgressKey));
            RunSeconds(10.5f);
            EXPECT_EQ(service.To(Path).size(), requests) << "a delivered report was sent again";
            continue;
        }
        // Removing the outer brackets of the sent list leaves the step's own JSON, which can then
        // be found inside m_values of the stored form.
        EXPECT_NE(
            Stored(KorGmPlayerProgress::PlayerProgressKey).find(body.substr(1, body.size() - 2)),
            std::string::npos);
        EXPECT_TRUE(Logged(LogChannel::Error, "UpdatePlayerProgress REJECTED! responseCode: " +
                                                  std::to_string(c.status)));
        RunSeconds(9.5f);
        EXPECT_EQ(service.To(Path).size(), requests) << "retried before 10 s";
        const std::size_t retry = Await(Path, ++requests);
        EXPECT_EQ(Field(retry, "progress"), body);
        service.Answer(retry, 200, OkReply);
        Run(2);
        EXPECT_FALSE(IsStored(KorGmPlayerProgress::PlayerProgressKey));
    }
}

TEST_F(PlayerProgressTracking, FinishedStepsSurviveARestartAndAreSentAtLaunch) {
    SkipGameStart();
    LaunchInitialized();
    PlayLevel(8, 1);
    Await(Path);  // in flight when the process dies: never answered

    Relaunch();
    // The launch reads the stored steps back before any initialization, so L0011 is already there;
    // sending it has to wait for AcceptInitialization.
    Launch();
    EXPECT_EQ(Progress().FinalizedProgress().Keys(), std::vector<std::string>{"L0011"});
    AcceptInitialization();
    const std::size_t resent = Await(Path, 2);
    EXPECT_EQ(Field(resent, "progress"), "[" + Step("L001", 1, 8, 1) + "]");
    service.Answer(resent, 200, OkReply);
    Run(2);
    EXPECT_FALSE(IsStored(KorGmPlayerProgress::PlayerProgressKey));
    // The level counter is the tracker's own and survives too.
    EXPECT_EQ(Engine::Preferences::Shared().GetInt(KorGmPlayerProgress::ProgressLevel), 2);
}

TEST_F(PlayerProgressTracking, TrackingSwitchedOffOnTheServerDropsEverything) {
    SkipGameStart();
    LaunchInitialized(/*persistent=*/true, /*trackProgress=*/false);
    // Two running levels, so that stopping level 1 leaves level 2 running: the drop has to cover
    // finalized and running steps alike.
    Progress().StartProgress(1);
    Progress().StartProgress(2);
    // The pause writes the running steps to disk, which gives the later check something to see
    // removed.
    KorGmControllerBase::PauseStateChanged().Raise(true);
    KorGmControllerBase::PauseStateChanged().Raise(false);
    ASSERT_TRUE(IsStored(KorGmPlayerProgress::NonFinalizedPlayerProgressKey));
    Progress().StopProgress(1, 1);
    Run(3);
    EXPECT_TRUE(Logged(LogChannel::Error, "Player Progress is disabled in GM. Please enable it."));
    EXPECT_EQ(Progress().NonFinalizedProgress().Count(), 0u);
    EXPECT_EQ(Progress().FinalizedProgress().Count(), 0u);
    EXPECT_FALSE(IsStored(KorGmPlayerProgress::PlayerProgressKey));
    EXPECT_FALSE(IsStored(KorGmPlayerProgress::NonFinalizedPlayerProgressKey));
    EXPECT_TRUE(service.To(Path).empty());
}

TEST_F(PlayerProgressTracking, LevelsBelowOneAndUnknownStepsChangeNothing) {
    SkipGameStart();
    LaunchInitialized();
    log.Clear();
    Progress().StartProgress(0);
    Progress().StopProgress(-1, 1);
    EXPECT_EQ(Errors(), (std::vector<std::string>{"[KorGm] : Level can NOT be lower than 1!",
                                                  "[KorGm] : Level can NOT be lower than 1!"}));
    log.Clear();
    Progress().StopProgress(5, 1);
    // One stop of an unknown level writes two error lines with this text and produces no finalized
    // step.
    EXPECT_EQ(CountLogged(LogChannel::Error, "Player progress with key L005 does NOT exist!"), 2);
    EXPECT_TRUE(Logged(LogChannel::Error, "[StopProgress]"));
    EXPECT_EQ(Progress().FinalizedProgress().Count(), 0u);
    // Only a won level moves the counter.
    PlayLevel(1, 0);
    EXPECT_EQ(Engine::Preferences::Shared().GetInt(KorGmPlayerProgress::ProgressLevel, 1), 1);
    Run(3);
}

TEST_F(PlayerProgressTracking, PausedAndUnfocusedTimeIsNotCounted) {
    SkipGameStart();
    LaunchInitialized();
    Progress().StartProgress();
    // Counted time is 3 + 2 + 1 = 6 s; the 100 s under pause and the 50 s without focus are left
    // out.
    Elapse(3);
    KorGmControllerBase::PauseStateChanged().Raise(true);
    Elapse(100);
    KorGmControllerBase::PauseStateChanged().Raise(false);
    Elapse(2);
    KorGmControllerBase::FocusStateChanged().Raise(false);
    Elapse(50);
    KorGmControllerBase::FocusStateChanged().Raise(true);
    Elapse(1);
    Progress().StopProgress(1);
    EXPECT_EQ(Field(Await(Path), "progress"), "[" + Step("L001", 1, 6, 1) + "]");
}

// With persistence on, a level left unfinished goes on with its time after a relaunch, by a
// pause or a quit; without it, the old step is gone.
TEST_F(PlayerProgressTracking, UnfinishedLevelsContinueAfterARelaunchOnlyWithPersistence) {
    // expectedDuration is the 7 s before the relaunch plus the 3 s after it where the step was
    // stored, and the 3 s alone where it was not.
    struct Case {
        const char* name;
        bool persistent;
        bool quit;
        int expectedDuration;
    };
    for (const Case c : {Case{"paused", true, false, 10}, Case{"quit", true, true, 10},
                         Case{"not persistent", false, false, 3}}) {
        SCOPED_TRACE(c.name);
        // Preferences outlive a relaunch, so they are emptied here to keep one case's steps and
        // counter out of the next.
        Relaunch();
        Engine::Preferences::Shared().DeleteAll();
        SkipGameStart();
        Engine::Preferences::Shared().SetInt(KorGmPlayerProgress::ProgressLevel, 2);
        LaunchInitialized(c.persistent);
        Progress().StartProgress();
        Elapse(7);
        if (c.quit) {
            KorGmControllerBase::ApplicationQuit().Raise();
        } else {
            KorGmControllerBase::PauseStateChanged().Raise(true);
        }
        const std::size_t before = service.To(Path).size();

        Relaunch();
        LaunchInitialized(c.persistent);
        Progress().StartProgress();
        // The restored step has the same name, yet starting it must resume it rather than be
        // refused as a second start.
        EXPECT_FALSE(Logged(LogChannel::Error, "is ALREADY being tracked"));
        Elapse(3);
        Progress().StopProgress(1);
        EXPECT_EQ(Field(Await(Path, before + 1), "progress"),
                  "[" + Step("L002", 1, c.expectedDuration, 1) + "]");
        if (c.persistent) {
            // The stored running steps no longer hold the stopped one.
            EXPECT_EQ(Stored(KorGmPlayerProgress::NonFinalizedPlayerProgressKey),
                      R"({"m_keys":[],"m_values":[]})");
        }
    }
}

TEST_F(PlayerProgressTracking, TheBodyIsTheStepListWhateverTheStepNamesHold) {
    SkipGameStart();
    LaunchInitialized();
    // The name holds quotes and text that looks like a JSON member, so it must arrive escaped,
    // with the list around it whole. Step() does not escape, hence the literal below.
    const std::string name = R"(Boss "ProgressList":1)";
    Progress().StartProgress(name);
    Elapse(1);
    Progress().StopProgress(name, 1);
    EXPECT_EQ(
        Field(Await(Path), "progress"),
        R"([{"stepName":"Boss \"ProgressList\":1","stepCount":1,"stepDuration":1,"status":1}])");
}

}  // namespace
