/*
 * Checks that an animator plays named clips, switches them on triggers and calls named events at
 * their set times. The fixture puts an event receiver and an animator on one object. A test sets a
 * trigger, steps the world by fixed frame times, then reads the current state name and the calls
 * the receiver stored with their frame numbers. A trigger changes the clip during a step, so the
 * order is set, step, check. The last two tests build their own world and load clips from JSON
 * files, one with good data and one with data that must be refused.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/animation/AnimationEventReceiver.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/animation/Animator.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "tests/support/EngineTest.h"

using namespace Engine;

namespace {

// Records the events it receives with the frame they came in.
class Receiver : public Component, public AnimationEventReceiver {
public:
    // The name is copied into a string because the event hands over only a view, which need not
    // outlive the call.
    struct Call {
        std::string function;
        int64_t frame;
    };
    std::vector<Call> calls;
    // Optional hook that lets a test act from inside the event. It runs after the call is
    // recorded, so the call that triggers the action is counted too.
    std::function<void(std::string_view)> onEvent;

    void OnAnimationEvent(std::string_view function) override {
        calls.push_back({std::string(function), Time::frameCount()});
        if (onEvent) onEvent(function);
    }
};

// Sets a trigger from its Update, on one frame.
class TriggerInUpdate : public Component {
public:
    // Must be set before frame atFrame comes, because Update uses the pointer without a check on
    // that frame.
    Animator* animator = nullptr;
    int64_t atFrame = -1;
    void Update() override {
        if (Time::frameCount() == atFrame) animator->SetTrigger("Gunplay");
    }
};

// Fields in order: name, duration in seconds, loop, trigger, next clip, events. Gunplay lists
// Shoot before Aim although Aim comes first in time, so the tests also show that events fire by
// time and not by list order. An empty trigger means none starts the clip, and an empty next clip
// leads back to the default.
std::vector<AnimationClip> ShooterClips() {
    return {
        {"Idle", 1, true, "", "", {}},
        {"Gunplay", 0.4f, false, "Gunplay", "", {{0.15f, "Shoot"}, {0, "Aim"}}},
        {"Hit", 0.2f, false, "takenHit", "Recover", {}},
        {"Recover", 0.3f, false, "", "", {{0.3f, "Recovered"}}},
        {"Walk", 0.5f, true, "Walk", "", {{0.25f, "Step"}}},
    };
}

class Animators : public TestSupport::EngineTest {
protected:
    // Declaration order matters here: the object has to exist before the two components are added
    // to it, and members are initialised from top to bottom.
    GameObject& hero = scene().CreateGameObject("Hero");
    Receiver& receiver = hero.AddComponent<Receiver>();
    Animator& animator = hero.AddComponent<Animator>();

    // The clips and the default are filled in before the first step, so that step enters Idle and
    // the tests begin with Idle already playing.
    void SetUp() override {
        animator.clips = ShooterClips();
        animator.defaultClip = "Idle";
        world.Step(1.0f / 60);
    }
    // Drops the frame numbers and keeps the order of the calls, so a whole sequence can be
    // compared in one check.
    std::vector<std::string> Functions() const {
        std::vector<std::string> out;
        for (const auto& c : receiver.calls)
            out.push_back(c.function);
        return out;
    }
};

}  // namespace

TEST_F(Animators, ATriggerStartsItsClipAndTheEventFiresAtItsFrame) {
    EXPECT_EQ("Idle", animator.CurrentStateName());
    animator.SetTrigger("Gunplay");
    world.Step(1.0f / 60);
    // The frame in which the clip was entered counts as time 0; later event frames are measured
    // from it.
    const int64_t entered = Time::frameCount();
    EXPECT_EQ("Gunplay", animator.CurrentStateName());
    ASSERT_EQ(1u, receiver.calls.size());
    EXPECT_EQ("Aim", receiver.calls[0].function) << "an event at 0 s fires on entry";
    EXPECT_EQ(entered, receiver.calls[0].frame);

    // 0.15 s at 60 frames per second: nine frames after the clip started.
    world.RunFrames(8);
    // Eight frames are 8/60 = 0.133 s, still short of 0.15 s, so Aim is the only call so far.
    EXPECT_EQ(1u, receiver.calls.size());
    world.Step(1.0f / 60);
    ASSERT_EQ(2u, receiver.calls.size());
    EXPECT_EQ("Shoot", receiver.calls[1].function);
    EXPECT_EQ(entered + 9, receiver.calls[1].frame);

    // Twelve frames after entry the clip is at 0.2 s of 0.4 s, which is 0.5 in normalized time.
    world.RunFrames(3);
    EXPECT_NEAR(0.5f, animator.NormalizedTime(), 1e-4f);
    // Twelve more frames make 24/60 = 0.4 s, exactly the length of the clip, so it ends on this
    // frame and not one later.
    world.RunFrames(12);
    EXPECT_EQ("Idle", animator.CurrentStateName()) << "back to the default clip when done";
    EXPECT_EQ(2u, receiver.calls.size());
}

TEST_F(Animators, ATriggerSetDuringUpdateStartsTheClipInThatFrame) {
    auto& trigger = hero.AddComponent<TriggerInUpdate>();
    trigger.animator = &animator;
    // The third of the next three frames is the one in which Update sets the trigger. Aim carrying
    // that same frame number proves that the animator handles triggers after Update has run.
    trigger.atFrame = Time::frameCount() + 3;
    world.RunFrames(3);
    EXPECT_EQ("Gunplay", animator.CurrentStateName());
    ASSERT_EQ(1u, receiver.calls.size());
    EXPECT_EQ(trigger.atFrame, receiver.calls[0].frame);
    world.RunFrames(9);
    ASSERT_EQ(2u, receiver.calls.size());
    EXPECT_EQ(trigger.atFrame + 9, receiver.calls[1].frame);
}

TEST_F(Animators, ClipsFollowTheirNextClipThenTheDefault) {
    animator.SetTrigger("takenHit");
    world.Step(1.0f / 60);
    EXPECT_EQ("Hit", animator.CurrentStateName());
    // Hit lasts 0.2 s and names Recover as its next clip. Recover then runs for its own 0.3 s and
    // names none, which leads to Idle.
    world.RunFor(0.2f);
    EXPECT_EQ("Recover", animator.CurrentStateName());
    world.RunFor(0.3f);
    EXPECT_EQ("Idle", animator.CurrentStateName());
    EXPECT_EQ(std::vector<std::string>{"Recovered"}, Functions())
        << "an event at the very end fires before the next clip";
}

TEST_F(Animators, LoopingClipsFireTheirEventsOnEveryPass) {
    animator.SetTrigger("Walk");
    world.Step(1.0f / 60);
    // Step sits at 0.25 s of a 0.5 s loop, so it falls due at 0.25, 0.75 and 1.25 s; the fourth
    // would come at 1.75 s, after the run ends.
    world.RunFor(1.6f);
    EXPECT_EQ((std::vector<std::string>{"Step", "Step", "Step"}), Functions());
    EXPECT_EQ("Walk", animator.CurrentStateName());
    // Normalized time is not wrapped for a looping clip: 1.6 / 0.5 = 3.2, three full passes and a
    // fifth of the next.
    EXPECT_NEAR(3.2f, animator.NormalizedTime(), 1e-3f) << "the loops count";
}

TEST_F(Animators, SpeedAndTimeScaleSetThePace) {
    struct Case {
        float speed;
        float timeScale;
        int frame;  // of the "Shoot" event after entry, 0 for none within a second
    };
    // Shoot is due after 0.15 * 60 / (speed * time scale) frames, rounded up to a whole frame.
    // Speed 2 gives 4.5 and so frame 5; speed 0.5 or time scale 0.5 gives 18. With either at zero
    // the clip is entered but never advances.
    const Case cases[] = {{1, 1, 9}, {2, 1, 5}, {0.5f, 1, 18}, {1, 0.5f, 18}, {0, 1, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        // Calls left from the case before would otherwise be taken for this one's.
        receiver.calls.clear();
        animator.SetSpeed(c.speed);
        Time::SetTimeScale(c.timeScale);
        animator.SetTrigger("Gunplay");
        world.Step(1.0f / 60);
        const int64_t entered = Time::frameCount();
        // At half pace Gunplay takes 0.8 s, or 48 frames, so sixty frames let the moving cases
        // finish before the next trigger is set.
        world.RunFrames(60);
        int64_t frame = 0;
        for (const auto& call : receiver.calls) {
            if (call.function == "Shoot") frame = call.frame - entered;
        }
        EXPECT_EQ(c.frame, frame) << "speed " << c.speed << ", time scale " << c.timeScale;
    }
}

TEST_F(Animators, MisuseIsReportedClearly) {
    animator.SetTrigger("Jump");
    EXPECT_TRUE(
        log.Contains(LogChannel::Warning, "Animator on 'Hero': no clip starts on trigger 'Jump'"));
    animator.Play("Fly");
    EXPECT_TRUE(log.Contains(LogChannel::Warning, "Animator on 'Hero': no clip named 'Fly'"));
    // A negative speed is clamped to 0, so clips cannot be played backwards this way.
    animator.SetSpeed(-1);
    EXPECT_EQ(0, animator.speed());

    GameObject& mute = scene().CreateGameObject("Mute");
    Animator& lonely = mute.AddComponent<Animator>();
    lonely.clips = ShooterClips();
    // The missing default is reported when the world steps, not when the field is set. The
    // animator still answers triggers afterwards, which the next check relies on.
    lonely.defaultClip = "Dance";
    world.Step(1.0f / 60);
    EXPECT_TRUE(log.Contains(LogChannel::Error,
                             "Animator on 'Mute': the default clip 'Dance' does not exist"));
    // One step is enough to reach the missing receiver, because Aim is due at 0 s and fires on
    // entry.
    lonely.SetTrigger("Gunplay");
    world.Step(1.0f / 60);
    EXPECT_TRUE(log.Contains(LogChannel::Error,
                             "Animator on 'Mute': event 'Aim' of clip 'Gunplay' has no receiver"));
}

TEST_F(Animators, ADisabledAnimatorStandsStillAndRestartsWhenEnabled) {
    animator.SetTrigger("Gunplay");
    world.RunFrames(3);
    // Only a few frames have passed, so Shoot at 0.15 s is still to come. A full second while
    // disabled must not bring it.
    animator.SetEnabled(false);
    world.RunFor(1);
    EXPECT_EQ(std::vector<std::string>{"Aim"}, Functions());
    // Enabling does not resume Gunplay where it stopped; the animator starts over from its default
    // clip.
    animator.SetEnabled(true);
    world.Step(1.0f / 60);
    EXPECT_EQ("Idle", animator.CurrentStateName());
}

TEST_F(Animators, AReceiverMayChangeTheClipOrDestroyTheObject) {
    // Two events in one frame: the first switches the clip, so the second does not fire.
    animator.clips.push_back({"Burst", 0.1f, false, "Burst", "", {{0.05f, "A"}, {0.06f, "B"}}});
    receiver.onEvent = [&](std::string_view f) {
        if (f == "A") animator.Play("Idle");
    };
    animator.SetTrigger("Burst");
    world.Step(1.0f / 60);
    // A single step of 0.1 s passes both event times, 0.05 and 0.06 s. B must be dropped because
    // A's handler has already left the clip.
    world.Step(0.1f);
    EXPECT_EQ(std::vector<std::string>{"A"}, Functions());
    EXPECT_EQ("Idle", animator.CurrentStateName());

    receiver.onEvent = [&](std::string_view) { scene().DestroyImmediate(hero); };
    // Aim fires on entry, so the object goes in the first of the twenty frames and the others run
    // without it. From then on hero, receiver and animator refer to destroyed objects; only the
    // scene may be asked.
    animator.SetTrigger("Gunplay");
    world.RunFrames(20);
    EXPECT_EQ(0u, scene().ObjectCount());
}

TEST(AnimatorData, ClipsAndEventsComeFromDataFiles) {
    TestSupport::TempDir dir;
    LogCapture log;
    World world;
    // Registering twice must do no harm: the file below has to load after the second call as it
    // would after one.
    RegisterAnimationTypes();
    RegisterAnimationTypes();
    ComponentTypes::Register<Receiver>("AnimationTestReceiver");
    Resources::SetContentDir(dir.path());
    std::filesystem::create_directories(dir.path() / "prefabs");
    std::ofstream(dir.path() / "prefabs/Shooter.json") << R"({
      "name": "Shooter",
      "components": [
        {"type": "AnimationTestReceiver"},
        {"type": "Animator", "defaultClip": "Idle", "speed": 1,
         "clips": [{"name": "Idle", "duration": 1, "loop": true},
                   {"name": "Gunplay", "duration": 0.4, "trigger": "Gunplay", "next": "Idle",
                    "events": [{"time": 0.15, "function": "Shoot"}]}]}]})";
    // The resource name has no extension and spells the folder with a capital, while the file is
    // prefabs/Shooter.json.
    const Template* t = Resources::Load("Prefabs/Shooter");
    ASSERT_NE(nullptr, t) << (log.Lines().empty() ? "" : log.Lines().back().text);
    GameObject* shooter = world.scene().Instantiate(*t);
    ASSERT_NE(nullptr, shooter);
    auto* animator = shooter->GetComponent<Animator>();
    ASSERT_NE(nullptr, animator);
    ASSERT_EQ(2u, animator->clips.size());
    EXPECT_FLOAT_EQ(0.15f, animator->clips[1].events[0].time);
    world.Step(1.0f / 60);
    // A trigger can be given by hash as well as by name, and the hash has to match the trigger
    // text read from the file.
    animator->SetTrigger(Animator::StringToHash("Gunplay"));
    // The first of the ten frames enters the clip and the ninth after it reaches 0.15 s, so Shoot
    // has fired exactly once.
    world.RunFrames(10);
    ASSERT_EQ(1u, shooter->GetComponent<Receiver>()->calls.size());
    EXPECT_EQ("Shoot", shooter->GetComponent<Receiver>()->calls[0].function);
    // The content directory is static state; without the reset it would still name this test's
    // temporary directory after the test.
    Resources::SetContentDir({});
}

TEST(AnimatorData, BrokenClipsAreRefusedWithAClearMessage) {
    TestSupport::TempDir dir;
    LogCapture log;
    World world;
    RegisterAnimationTypes();
    struct Case {
        const char* clips;
        const char* expected;
    };
    // The expected text is searched for within the message, so an entry may leave out the leading
    // part that names the file and object.
    const Case cases[] = {
        {R"([{"duration": 1}])", "setting 'clips': clip 0: a clip needs a name"},
        {R"([{"name": "A", "durration": 1}])",
         "setting 'clips': clip 0: 'durration': unknown clip setting"},
        {R"([{"name": "A", "duration": "long"}])",
         "clip 0: 'duration': expected a number, got string"},
        {R"([{"name": "A", "duration": -2}])", "clip 0: 'duration': expected 0 seconds or more"},
        {R"([{"name": "A", "events": [{"time": 0.1}]}])",
         "clip 0: 'events': event 0: an event needs a function"},
        {R"([{"name": "A", "duration": 0.4, "events": [{"time": 0.5, "function": "F"}]}])",
         "clip 0: event 'F' at 0.500000 s is past the end of the clip (0.400000 s)"},
        {R"([{"name": "A"}, {"name": "A"}])", "clip 1: a second clip named 'A'"},
        {R"([{"name": "A", "next": "B"}])", "clip 'A': next clip 'B' does not exist"},
        {R"({"name": "A"})", "setting 'clips': expected a list of clips, got object"},
        // The text goes on after the clips with the component's other settings.
        {R"([{"name": "A"}], "defaultClip": "B")",
         "object 'S': component 'Animator': the default clip 'B' is not one of its clips"},
        {R"([], "defaultClip": "Idle")", "the default clip 'Idle' is not one of its clips"},
    };
    Resources::SetContentDir(dir.path());
    std::filesystem::create_directories(dir.path() / "prefabs");
    int i = 0;
    for (const Case& c : cases) {
        std::string name = "BadAnimator" + std::to_string(i++);
        // The case text goes in straight after the clips key, and the closing brackets follow it.
        // That is why a case can finish its list and add a defaultClip setting of its own.
        std::ofstream(dir.path() / ("prefabs/" + name + ".json"))
            << R"({"name": "S", "components": [{"type": "Animator", "clips": )" << c.clips << "}]}";
        // Clearing the log first lets the check below insist on exactly one error for each refused
        // file.
        log.Clear();
        EXPECT_EQ(nullptr, Resources::Load("Prefabs/" + name)) << c.clips;
        auto errors = log.Texts(LogChannel::Error);
        ASSERT_EQ(1u, errors.size()) << c.clips;
        EXPECT_NE(std::string::npos, errors[0].find(c.expected)) << errors[0];
    }
    Resources::SetContentDir({});
}
