/*
 * Tests what KorLog writes, where, and when it stays silent. A line must pass two gates, the
 * global switch and the logger's own minimum level; it then goes to a log channel, put together
 * from the component name, an optional prefix and the text. The fixture turns the switch on and
 * captures the output, and the Write helper lets the tables choose the logging method as data.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/platform/Log.h"
#include "foundation/log/KorLog.h"

using Engine::LogCapture;
using Engine::LogChannel;
using KorvexLog::DebugLevels;
using KorvexLog::KorLog;

namespace {

enum class Method { Debug, Info, Warning, Error };

// Turns a Method value into the matching call, so that loops can run one case through several
// methods.
void Write(const KorLog& log, Method method, std::string_view text, std::string_view prefix = "") {
    switch (method) {
        case Method::Debug:
            log.Debug(text, prefix);
            break;
        case Method::Info:
            log.Info(text, prefix);
            break;
        case Method::Warning:
            log.Warning(text, prefix);
            break;
        case Method::Error:
            log.Error(text, prefix);
            break;
    }
}

// Each test runs with the switch on and puts it back as it was.
class KorLogTest : public ::testing::Test {
protected:
    void SetUp() override { KorLog::IsDebugModeOn = true; }
    // Has to run after every test because the switch is static and would otherwise carry over to
    // later tests.
    void TearDown() override { KorLog::IsDebugModeOn = _before; }

    LogCapture capture;

private:
    // Initialised during construction, which GoogleTest does before SetUp, so it holds the value
    // from before the switch was turned on.
    bool _before = KorLog::IsDebugModeOn;
};

TEST_F(KorLogTest, MinimumLevelDecidesWhichMethodsWrite) {
    struct Row {
        DebugLevels minimum;
        bool debug, info, warning, error;
    };
    // Debug passes with None and Debug, Info up to the Info minimum and Warning up to the Warning
    // minimum. Error passes every minimum except Special, which silences all four methods.
    const Row rows[] = {
        {DebugLevels::None, true, true, true, true},
        {DebugLevels::Debug, true, true, true, true},
        {DebugLevels::Info, false, true, true, true},
        {DebugLevels::Warning, false, false, true, true},
        {DebugLevels::Exception, false, false, false, true},
        {DebugLevels::Error, false, false, false, true},
        {DebugLevels::Special, false, false, false, false},
    };
    for (const Row& row : rows) {
        const KorLog log("Comp", row.minimum);
        const std::pair<Method, bool> expectations[] = {{Method::Debug, row.debug},
                                                        {Method::Info, row.info},
                                                        {Method::Warning, row.warning},
                                                        {Method::Error, row.error}};
        for (const auto& [method, writes] : expectations) {
            // Without this the lines of earlier methods would add up and the count would no longer
            // speak for this one call.
            capture.Clear();
            Write(log, method, "x");
            EXPECT_EQ(capture.Lines().size(), writes ? 1u : 0u)
                << "minimum " << static_cast<int>(row.minimum) << ", method "
                << static_cast<int>(method);
        }
    }
}

TEST_F(KorLogTest, LineIsComponentPrefixColonAndTextOnTheLevelsChannel) {
    struct Case {
        const char* component;
        const char* prefix;
        Method method;
        LogChannel channel;
        const char* line;
    };
    // The space after the component belongs to the component part and the colon follows the prefix
    // part directly. Hence "[Comp] " and ":" give "[Comp] : hello", while the prefix Sub gives
    // "[Comp] [Sub]: hello". Debug lines go to the Warning channel and are told apart by the
    // leading [DEBUG].
    const Case cases[] = {
        {"Comp", "", Method::Info, LogChannel::Info, "[Comp] : hello"},
        {"Comp", "Sub", Method::Info, LogChannel::Info, "[Comp] [Sub]: hello"},
        {"Comp", "", Method::Warning, LogChannel::Warning, "[Comp] : hello"},
        {"Comp", "Sub", Method::Error, LogChannel::Error, "[Comp] [Sub]: hello"},
        {"Comp", "", Method::Debug, LogChannel::Warning, "[DEBUG] [Comp] : hello"},
        {"Comp", "Sub", Method::Debug, LogChannel::Warning, "[DEBUG] [Comp] [Sub]: hello"},
        {"", "", Method::Warning, LogChannel::Warning, ": hello"},
        {"", "Sub", Method::Error, LogChannel::Error, "[Sub]: hello"},
        {"", "", Method::Debug, LogChannel::Warning, "[DEBUG] : hello"},
    };
    for (const Case& c : cases) {
        capture.Clear();
        Write(KorLog(c.component, DebugLevels::None), c.method, "hello", c.prefix);
        ASSERT_EQ(capture.Lines().size(), 1u) << c.line;
        EXPECT_EQ(capture.Lines()[0].channel, c.channel) << c.line;
        EXPECT_EQ(capture.Lines()[0].text, c.line);
    }
}

TEST_F(KorLogTest, TextIsWrittenAsGiven) {
    // Braces, a percent sign and a backslash followed by n would all change if the text were
    // treated as a format string or unescaped.
    KorLog("Comp", DebugLevels::None).Info("{0} 100% \\n [x]");
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].text, "[Comp] : {0} 100% \\n [x]");
}

TEST_F(KorLogTest, SwitchOffSilencesEveryLevel) {
    KorLog::IsDebugModeOn = false;
    // A minimum of None lets every method through, so the silence can come only from the switch.
    const KorLog log("Comp", DebugLevels::None);
    for (Method method : {Method::Debug, Method::Info, Method::Warning, Method::Error})
        Write(log, method, "x", "Sub");
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(KorLogTest, ComponentNameIsBracketedWithATrailingSpaceUnlessEmpty) {
    KorLog log("KorGm", DebugLevels::Debug);
    EXPECT_EQ(log.ComponentName(), "[KorGm] ");
    EXPECT_EQ(KorLog("", DebugLevels::Debug).ComponentName(), "");

    // The setter takes the bare name and the getter returns the bracketed form, so passing the
    // getter's result back in would not restore the same name.
    log.SetComponentName("MyGmController");
    EXPECT_EQ(log.ComponentName(), "[MyGmController] ");
    log.Info("started");
    log.SetComponentName("");
    EXPECT_EQ(log.ComponentName(), "");
    log.Info("started");
    EXPECT_EQ(capture.Texts(LogChannel::Info),
              (std::vector<std::string>{"[MyGmController] : started", ": started"}));
}

TEST_F(KorLogTest, MinimumLevelIsAPublicFieldReadAtEachCall) {
    // Changing the field affects later calls only: the first line is dropped under Error and is
    // not written afterwards.
    KorLog log("Comp", DebugLevels::Error);
    log.Info("dropped");
    log.DebugLevel = DebugLevels::Info;
    log.Info("written");
    EXPECT_EQ(capture.Texts(LogChannel::Info), std::vector<std::string>{"[Comp] : written"});
}

}  // namespace
