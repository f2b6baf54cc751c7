/*
 * Tests paths on two levels: the geometry alone, looked up by distance travelled, and tweens that
 * carry a transform along a path and report its waypoints. The tween tests step the fixture's
 * world, collect callbacks in reached or events, and compare order, frames and positions. Two
 * tests read path components from JSON written into the data directory. The content directory is
 * shared by the whole process, so they set it before loading and clear it at their end.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/tween/Path.h"
#include "engine/tween/TweenPath.h"
#include "engine/tween/TweenTypes.h"
#include "tests/engine/tween/TweenTest.h"

using namespace Engine;
using TweenTests::TweenTest;

namespace {

class Paths : public TweenTest {
protected:
    struct Reached {
        int index;
        int64_t frame;
        Vector3 position;
    };
    std::vector<Reached> reached;

    std::function<void(int)> RecordWaypoints() {
        // The callback captures the fixture and reads the position when it is called, so an entry
        // shows where the object really was on that frame.
        return [this](int index) {
            reached.push_back({index, Time::frameCount(), transform.position()});
        };
    }
};

void ExpectNear(Vector3 expected, Vector3 actual, float tolerance, const std::string& what) {
    // The tolerance bounds the straight distance between the points, not each coordinate by
    // itself.
    EXPECT_LE(Vector3::Distance(expected, actual), tolerance)
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

}  // namespace

TEST(Path, LinearPathsAreMeasuredByLength) {
    Path path(PathType::Linear, {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}});
    EXPECT_FLOAT_EQ(7, path.Length());
    EXPECT_FLOAT_EQ(3, path.DistanceAt(1));
    // The first leg uses 3 of the 5 units, and the other 2 go up the second leg.
    ExpectNear({3, 2, 0}, path.PointAtDistance(5), 1e-5f, "5 along");
    ExpectNear({1.5f, 0, 0}, path.PointAtDistance(1.5f), 1e-5f, "1.5 along");
    // Distances outside 0 to 7 are held at the ends of the path.
    EXPECT_EQ(Vector3(3, 4, 0), path.PointAtDistance(99));
    EXPECT_EQ(Vector3(0, 0, 0), path.PointAtDistance(-1));
}

TEST(Path, CatmullRomPathsCurveSmoothlyThroughEveryPoint) {
    std::vector<Vector3> points = {{0, 0, 0}, {2, 0, 2}, {4, 0, 0}, {6, 0, 2}};
    Path curve(PathType::CatmullRom, points);
    Path lines(PathType::Linear, points);
    // Each leg spans 2 in x and 2 in z, so it is sqrt(8) long and the three make about 8.49. A
    // curve through the same points must be longer, and the factor 1.2 limits how far it may
    // bulge, to about 10.18.
    float chords = 3 * std::sqrt(8.0f);
    EXPECT_FLOAT_EQ(chords, lines.Length());
    EXPECT_GT(curve.Length(), chords);
    EXPECT_LT(curve.Length(), chords * 1.2f);
    for (int i = 0; i < 4; ++i)
        ExpectNear(points[i], curve.PointAtDistance(curve.DistanceAt(i)), 1e-4f, "point");
    // The direction just before and just after an inner point: a corner on the lines,
    // nearly straight on the curve.
    auto turn = [](const Path& p, int i) {
        const float d = p.DistanceAt(i);
        Vector3 before = p.PointAtDistance(d) - p.PointAtDistance(d - 0.05f);
        Vector3 after = p.PointAtDistance(d + 0.05f) - p.PointAtDistance(d);
        return Vector3::Angle(before, after);
    };
    // The lines change direction from (1, 0, 1) to (1, 0, -1), a right angle.
    EXPECT_NEAR(90, turn(lines, 1), 0.1f);
    EXPECT_LT(turn(curve, 1), 10);
}

TEST_F(Paths, WaypointsAreReportedInOrderAsTheObjectReachesThem) {
    // 4 units at 1 unit per second: waypoints at 1 s, 3 s and 4 s.
    Tween t = Tweens::DOPath(transform, {{1, 0, 0}, {1, 0, 2}, {1, 0, 3}}, 4)
                  .OnWaypointChange(RecordWaypoints())
                  .OnComplete(Record("complete"));
    const int64_t start = Time::frameCount();
    Run(2);
    // The path starts at the object's own place, the origin. At constant speed 2 s cover the first
    // leg of 1 unit and half of the second.
    ExpectNear({1, 0, 1}, transform.position(), 1e-3f, "at 2 s");
    Run(2.5f);
    ASSERT_EQ(3u, reached.size());
    // The same times in frames, at 60 a second.
    const int64_t frames[] = {60, 180, 240};
    const Vector3 waypoints[] = {{1, 0, 0}, {1, 0, 2}, {1, 0, 3}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(i, reached[i].index);
        EXPECT_EQ(frames[i], reached[i].frame - start) << "waypoint " << i;
        // A waypoint is reported on a frame that may lie slightly past it, so the allowance is one
        // frame of travel, 1/60 unit, plus rounding.
        ExpectNear(waypoints[i], reached[i].position, 1.0f / 60 + 1e-4f, "at the waypoint");
    }
    EXPECT_EQ(std::vector<std::string>{"complete"}, events);
    EXPECT_EQ(Vector3(1, 0, 3), transform.position());
    EXPECT_FALSE(t.IsActive());
}

TEST_F(Paths, PausingAtAWaypointStopsThereUntilPlayed) {
    // The way a character stops at each waypoint to act, then runs on.
    Tween path;
    path = Tweens::DOPath(transform, {{2, 0, 0}, {4, 0, 0}}, 2).OnWaypointChange([&](int index) {
        path.Pause();
        events.push_back("reached " + std::to_string(index));
    });
    // 4 units in 2 s put the first waypoint at 1 s, so the rest of this run shows that the pause
    // holds.
    Run(1.5f);
    EXPECT_EQ(std::vector<std::string>{"reached 0"}, events);
    EXPECT_FALSE(path.IsPlaying());
    // One frame of travel at 2 units per second.
    ExpectNear({2, 0, 0}, transform.position(), 1.0f / 30, "stopped");
    path.Play();
    Run(1.5f);
    EXPECT_EQ((std::vector<std::string>{"reached 0", "reached 1"}), events);
    // The callback pauses at the last waypoint as well, and the object must still stand exactly on
    // the end.
    EXPECT_EQ(Vector3(4, 0, 0), transform.position());
}

TEST_F(Paths, CurvedPathsPassEveryWaypoint) {
    const std::vector<Vector3> waypoints = {{2, 0, 2}, {4, 0, 0}, {6, 0, 2}};
    Tweens::DOPath(transform, waypoints, 3, PathType::CatmullRom)
        .OnWaypointChange(RecordWaypoints());
    float lastX = 0;
    // 200 frames are about 3.3 s, enough to finish the 3 s path.
    for (int i = 0; i < 200; ++i) {
        world.Step(1.0f / 60);
        EXPECT_GE(transform.position().x, lastX - 1e-4f) << "this path only moves on in x";
        lastX = transform.position().x;
    }
    ASSERT_EQ(3u, reached.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(i, reached[i].index);
        // The path is between 8.5 and 10.2 units long over 180 frames, so a frame moves about 0.05
        // and the tolerance allows some three frames.
        ExpectNear(waypoints[i], reached[i].position, 0.15f, "near the waypoint");
    }
}

TEST_F(Paths, RestartLoopsReportTheWaypointsAgain) {
    Tweens::DOLocalPath(transform, {{1, 0, 0}, {2, 0, 0}}, 1)
        .SetLoops(2)
        .OnWaypointChange([&](int i) { events.push_back(std::to_string(i)); });
    // Two passes of 1 s fit in the run. The last waypoint of the first pass has to be reported
    // before the restart takes the object back.
    Run(2.5f);
    EXPECT_EQ((std::vector<std::string>{"0", "1", "0", "1"}), events);
}

TEST_F(Paths, APathWithoutWaypointsIsATimer) {
    transform.SetPosition({5, 0, 0});
    // With no waypoints the tween keeps its duration and completion callback but leaves the
    // position alone.
    Tweens::DOPath(transform, {}, 0.5f)
        .OnWaypointChange(RecordWaypoints())
        .OnComplete(Record("complete"));
    Run(0.4f);
    EXPECT_TRUE(events.empty());
    Run(0.2f);
    EXPECT_EQ(std::vector<std::string>{"complete"}, events);
    EXPECT_TRUE(reached.empty());
    EXPECT_EQ(Vector3(5, 0, 0), transform.position());
}

TEST_F(Paths, WaypointCallbacksOnOtherTweensAreRefused) {
    Tweens::DOMoveX(transform, 1, 1).OnWaypointChange([](int) {});
    EXPECT_TRUE(log.Contains(LogChannel::Warning,
                             "Tween.OnWaypointChange: only path tweens have waypoints"));
}

TEST_F(Paths, APathComponentFromDataMovesItsObject) {
    RegisterTweenTypes();
    // The second call checks that registering again does no harm, since several tests in one
    // process do it.
    RegisterTweenTypes();
    Resources::SetContentDir(dataDir.path());
    std::filesystem::create_directories(dataDir.path() / "prefabs");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is loaded.
    std::ofstream(dataDir.path() / "prefabs/Runner.json") << R"({
      "name": "Runner", "position": [0, 0, 0],
      "components": [{"type": "TweenPath", "waypoints": [[0, 0, 2], [2, 0, 2]],
                      "duration": 2, "pathType": "CatmullRom", "ease": "Linear"}]})";
    // The name has a capital P while the folder on disk is lower case, so loading must map one to
    // the other.
    const Template* t = Resources::Load("Prefabs/Runner");
    ASSERT_NE(nullptr, t);
    GameObject* runner = scene().Instantiate(*t);
    ASSERT_NE(nullptr, runner);
    TweenPath* path = runner->GetComponent<TweenPath>();
    ASSERT_NE(nullptr, path);
    EXPECT_EQ(PathType::CatmullRom, path->pathType);
    EXPECT_FLOAT_EQ(2, path->duration);
    std::vector<int> indices;
    path->CreateTween([&](int i) { indices.push_back(i); });
    Run(2.1f);
    EXPECT_EQ((std::vector<int>{0, 1}), indices);
    EXPECT_EQ(Vector3(2, 0, 2), runner->transform().position());
    Resources::SetContentDir({});
}

TEST_F(Paths, BadPathSettingsAreRefused) {
    RegisterTweenTypes();
    struct Case {
        const char* settings;
        const char* expected;
    };
    // Each case spoils one setting, and the expected text names that setting along with what was
    // wrong.
    const Case cases[] = {
        {R"("pathType": "Bezier")",
         "setting 'pathType': expected \"Linear\" or \"CatmullRom\", got \"Bezier\""},
        {R"("pathType": 1)", "setting 'pathType': expected a path type name, got"},
        {R"("ease": "Wobbly")", "setting 'ease': unknown ease \"Wobbly\""},
        {R"("duration": -1)", "setting 'duration': expected a duration of 0 seconds or more"},
        {R"("waypoints": [[0, 1]])", "setting 'waypoints': item 0: expected a list of 3 numbers"},
    };
    Resources::SetContentDir(dataDir.path());
    std::filesystem::create_directories(dataDir.path() / "prefabs");
    int i = 0;
    for (const Case& c : cases) {
        // A new name per case, so that no load can be answered by an earlier one.
        std::string name = "BadPath" + std::to_string(i++);
        std::ofstream(dataDir.path() / ("prefabs/" + name + ".json"))
            << R"({"name": "P", "components": [{"type": "TweenPath", )" << c.settings << "}]}";
        log.Clear();
        EXPECT_EQ(nullptr, Resources::Load("Prefabs/" + name)) << c.settings;
        auto errors = log.Texts(LogChannel::Error);
        // One mistake must give one message, and the load as a whole returns null.
        ASSERT_EQ(1u, errors.size()) << c.settings;
        EXPECT_NE(std::string::npos, errors[0].find(c.expected)) << errors[0];
    }
    Resources::SetContentDir({});
}
