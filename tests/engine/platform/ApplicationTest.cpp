/*
 * Checks the static Application interface and the helpers behind it: language from locale names,
 * platform and version, network reachability, opening URLs and the quit flag. Application keeps
 * its overrides in process-wide state, so the fixture resets them after each test and puts back
 * environment variables changed through SetEnv. Pure functions such as LanguageFromLocale and
 * ReachabilityOf are tested with tables, while host features are tested against the real machine
 * or a small script placed on PATH. Tests that need processes, interfaces or locale variables are
 * skipped in a browser.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/platform/HostSystem.h"
#include "engine/platform/Log.h"
#include "engine/platform/NetworkInterfaces.h"
#include "tests/support/SkipInBrowser.h"
#include "tests/support/TempDir.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

// Keeps environment variables and the Application overrides as they were.
class ApplicationTest : public ::testing::Test {
protected:
    // Runs after failed assertions as well, so one test's overrides do not leak into the next. A
    // saved nullopt means the variable did not exist before, and it is removed rather than set to
    // an empty string.
    void TearDown() override {
        for (const auto& [name, value] : _saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        Application::SetPlatformOverride(std::nullopt);
        Application::SetSystemLanguageOverride(std::nullopt);
        Application::SetReachabilityOverride(std::nullopt);
        Application::SetUrlOpener({});
        Application::ClearQuitRequest();
    }

    // Sets a variable, or removes it when value is null. The old value is stored only on the first
    // change of a name, so a test may set LC_ALL in a loop and still get the original back.
    void SetEnv(const std::string& name, const char* value) {
        if (std::none_of(_saved.begin(), _saved.end(),
                         [&](const auto& s) { return s.first == name; })) {
            // The text is copied at once, since the pointer from getenv may become invalid when
            // setenv changes the variable.
            const char* old = std::getenv(name.c_str());
            _saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

// The language code is matched without regard to case, and an encoding or @ modifier after it is
// ignored. Chinese also depends on what follows: a script decides before a region, so zh-Hans-HK
// is simplified although zh_HK is traditional, and a bare zh stays plain Chinese. The whole code
// has to match, so ast_ES is not taken for a two-letter language.
TEST(SystemLanguageTest, MapsLocaleNamesToLanguages) {
    const struct {
        const char* locale;
        const char* language;
    } cases[] = {
        {"de_DE.UTF-8", "German"},
        {"de_AT", "German"},
        {"en_GB.UTF-8", "English"},
        {"en", "English"},
        {"EN_us", "English"},
        {"fr_CA.ISO-8859-1@euro", "French"},
        {"pt_BR.UTF-8", "Portuguese"},
        {"nb_NO.UTF-8", "Norwegian"},
        {"nn_NO", "Norwegian"},
        {"sr_RS@latin", "SerboCroatian"},
        {"hr_HR.UTF-8", "SerboCroatian"},
        {"bs_BA", "SerboCroatian"},
        {"he_IL.UTF-8", "Hebrew"},
        {"iw_IL", "Hebrew"},
        {"id_ID", "Indonesian"},
        {"eu_ES.UTF-8", "Basque"},
        {"be_BY", "Belarusian"},
        {"fo_FO", "Faroese"},
        {"af_ZA", "Afrikaans"},
        {"ca_ES", "Catalan"},
        {"hu_HU", "Hungarian"},
        {"is_IS", "Icelandic"},
        {"uk_UA.UTF-8", "Ukrainian"},
        {"vi_VN", "Vietnamese"},
        {"el_GR", "Greek"},
        {"ja_JP.eucJP", "Japanese"},
        {"ko_KR.UTF-8", "Korean"},
        {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_SG", "ChineseSimplified"},
        {"zh_TW.Big5", "ChineseTraditional"},
        {"zh_HK.UTF-8", "ChineseTraditional"},
        {"zh-Hant", "ChineseTraditional"},
        {"zh-Hans-HK", "ChineseSimplified"},
        {"zh", "Chinese"},
        {"zh.UTF-8", "Chinese"},
        {"C", "Unknown"},
        {"C.UTF-8", "Unknown"},
        {"POSIX", "Unknown"},
        {"", "Unknown"},
        {"tlh_XX", "Unknown"},
        {"ast_ES", "Unknown"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(ToString(LanguageFromLocale(c.locale)), c.language) << "'" << c.locale << "'";
}

// A name missing from or misplaced in the list would shift those after it, so several enumerators
// are sampled rather than one.
TEST(SystemLanguageTest, NamesLineUpWithTheEnumerators) {
    EXPECT_STREQ(ToString(SystemLanguage::Afrikaans), "Afrikaans");
    EXPECT_STREQ(ToString(SystemLanguage::SerboCroatian), "SerboCroatian");
    EXPECT_STREQ(ToString(SystemLanguage::Vietnamese), "Vietnamese");
    EXPECT_STREQ(ToString(SystemLanguage::ChineseTraditional), "ChineseTraditional");
    EXPECT_STREQ(ToString(SystemLanguage::Unknown), "Unknown");
}

// LC_ALL is asked first, then LC_MESSAGES, then LANG. An empty variable counts as unset: the row
// with two empty strings falls through to LANG and gives Spanish.
TEST_F(ApplicationTest, SystemLanguageFollowsTheLocaleVariablesInOrder) {
    SKIP_IN_BROWSER("locale variables (the language is the browser's setting)");
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        SystemLanguage expected;
    } cases[] = {
        {"fr_FR.UTF-8", "de_DE.UTF-8", "es_ES.UTF-8", SystemLanguage::French},
        {nullptr, "de_DE.UTF-8", "es_ES.UTF-8", SystemLanguage::German},
        {"", "", "es_ES.UTF-8", SystemLanguage::Spanish},
        {nullptr, nullptr, "C.UTF-8", SystemLanguage::Unknown},
        {nullptr, nullptr, nullptr, SystemLanguage::Unknown},
    };
    for (const auto& c : cases) {
        SetEnv("LC_ALL", c.lcAll);
        SetEnv("LC_MESSAGES", c.lcMessages);
        SetEnv("LANG", c.lang);
        // Null is replaced by a dash in the message, because streaming a null char pointer is
        // undefined behaviour.
        EXPECT_EQ(Application::SystemLanguage(), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
    // The last row left the three variables unset, which gives Unknown, so Japanese can come only
    // from the override.
    Application::SetSystemLanguageOverride(SystemLanguage::Japanese);
    EXPECT_EQ(Application::SystemLanguage(), SystemLanguage::Japanese);
}

TEST_F(ApplicationTest, PlatformVersionAndBundleIdentifier) {
    EXPECT_EQ(Application::Platform(), RuntimePlatform::LinuxPlayer);
    Application::SetPlatformOverride(RuntimePlatform::IPhonePlayer);
    EXPECT_EQ(Application::Platform(), RuntimePlatform::IPhonePlayer);
    EXPECT_STREQ(ToString(RuntimePlatform::Android), "Android");

    const std::string version = Application::Version();
    EXPECT_FALSE(version.empty());
    // Finding no other character means the version consists of digits and dots.
    EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
    EXPECT_FALSE(Application::BundleIdentifier().empty());
    const std::string bundle = Application::BundleIdentifier();
    Application::SetVersion("2.5");
    Application::SetBundleIdentifier("com.example.test");
    EXPECT_EQ(Application::Version(), "2.5");
    EXPECT_EQ(Application::BundleIdentifier(), "com.example.test");
    // TearDown does not reset the version or the bundle identifier, so they are put back here. The
    // checks above use EXPECT, which lets the test carry on to this point after a failure.
    Application::SetVersion(version);
    Application::SetBundleIdentifier(bundle);
}

TEST(NetworkReachabilityTest, ClassifiesInterfaces) {
    using R = NetworkReachability;
    // The flags after the name are up, loopback, and whether the interface has an address that is
    // more than link-local.
    const NetworkInterface loopback{"lo", true, true, true};
    const NetworkInterface ethernet{"eth0", true, false, true};
    const NetworkInterface ethernetDown{"eth0", false, false, true};
    const NetworkInterface linkLocalOnly{"wlan0", true, false, false};
    const NetworkInterface modem{"wwan0", true, false, true};
    const NetworkInterface dialUp{"ppp0", true, false, true};
    // An interface counts when it is up, is not loopback and has a usable address. Names such as
    // wwan0 and ppp0 mean a carrier network, and a local network wins over a carrier even when the
    // modem is listed first.
    const struct {
        std::vector<NetworkInterface> interfaces;
        R expected;
    } cases[] = {
        {{}, R::NotReachable},
        {{loopback}, R::NotReachable},
        {{loopback, ethernetDown, linkLocalOnly}, R::NotReachable},
        {{loopback, ethernet}, R::ReachableViaLocalAreaNetwork},
        {{loopback, modem}, R::ReachableViaCarrierDataNetwork},
        {{dialUp}, R::ReachableViaCarrierDataNetwork},
        {{modem, ethernet}, R::ReachableViaLocalAreaNetwork},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReachabilityOf(c.interfaces), c.expected) << c.interfaces.size();
    // The numeric values are pinned, so reordering the enumerators makes this fail.
    EXPECT_EQ(static_cast<int>(R::ReachableViaCarrierDataNetwork), 1);
    EXPECT_EQ(static_cast<int>(R::ReachableViaLocalAreaNetwork), 2);
}

TEST(NetworkReachabilityTest, ListsThisMachinesLoopback) {
    SKIP_IN_BROWSER("network interfaces");
    const auto interfaces = ListNetworkInterfaces();
    const auto lo = std::find_if(interfaces.begin(), interfaces.end(),
                                 [](const auto& i) { return i.loopback; });
    // Fatal on failure, because the next line dereferences the iterator.
    ASSERT_NE(lo, interfaces.end());
    EXPECT_TRUE(lo->up);
}

TEST_F(ApplicationTest, ReachabilityCanBeOverridden) {
    for (auto r :
         {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
          NetworkReachability::ReachableViaLocalAreaNetwork}) {
        Application::SetReachabilityOverride(r);
        EXPECT_EQ(Application::InternetReachability(), r);
    }
    Application::SetReachabilityOverride(std::nullopt);
    // The real answer depends on the machine, so it is compared with what HostSystem reports
    // instead of a fixed value.
    EXPECT_EQ(Application::InternetReachability(), HostSystem::Reachability());
}

TEST_F(ApplicationTest, OpensOnlyPlainHttpUrls) {
    std::vector<std::string> opened;
    // Replaces the real opener, so no program is started and the URLs that get through can be
    // inspected.
    Application::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // The scheme may be in capitals, and characters that mean something to a shell are passed on
    // unchanged.
    const std::vector<std::string> accepted = {"https://example.test/app/id123",
                                               "HTTP://Example.test/?q=1&r=$(x)#f"};
    for (const auto& url : accepted)
        EXPECT_TRUE(Application::OpenURL(url)) << url;
    EXPECT_EQ(opened, accepted);

    opened.clear();
    LogCapture log;
    // Refused are a missing host, other schemes, anything before the scheme, and spaces or control
    // characters inside the URL. The opener must not be called for them.
    for (const char* url :
         {"", "http://", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.test/",
          "mailto:a@example.test", "-https://x", " https://example.test",
          "https://example.test/a b", "https://example.test/\n", "https://example.test/\x7f"}) {
        // Cleared for each URL, so that the count below means one error per refusal and not a
        // running total.
        log.Clear();
        EXPECT_FALSE(Application::OpenURL(url)) << url;
        EXPECT_EQ(log.Texts(LogChannel::Error).size(), 1u) << url;
    }
    EXPECT_TRUE(opened.empty());

    // A failure of the opener itself is passed on to the caller, even though the URL is
    // acceptable.
    Application::SetUrlOpener([](const std::string&) { return false; });
    EXPECT_FALSE(Application::OpenURL("https://example.test/"));
}

TEST_F(ApplicationTest, StartsXdgOpenWithTheUrlAsItsOnlyArgument) {
    SKIP_IN_BROWSER("programs to start");
    // A stand-in xdg-open first on PATH records its arguments.
    TestSupport::TempDir dir;
    const fs::path record = dir.path() / "arguments";
    const fs::path script = dir.path() / "xdg-open";
    // The script writes the argument count and the first argument to a temporary name and then
    // renames it, so the wait below never finds a half-written record. Streaming a path puts it in
    // double quotes, which the shell joins with the .tmp after them. The unnamed stream closes at
    // the end of the statement, before the script is run.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > " << record << ".tmp && mv "
                          << record << ".tmp " << record << "\n";
    fs::permissions(script, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    // The rest of PATH is kept because the script itself needs mv.
    SetEnv("PATH", (dir.path().string() + ":" + (path ? path : "/usr/bin:/bin")).c_str());

    // If a shell evaluated this text, the substitution would create a file named pwned. It has to
    // arrive as one argument with each character intact.
    const std::string url = "https://example.test/?a=1&b=$(touch${IFS}pwned);`id`|'\"";
    ASSERT_TRUE(Application::OpenURL(url));
    // OpenURL may return before the script has finished, so the record is polled for up to 500
    // times 10 ms, about five seconds.
    for (int i = 0; i < 500 && !fs::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text, "1\n" + url + "\n");
    // The file would appear in the working directory of whatever ran the command, so both likely
    // directories are checked.
    EXPECT_FALSE(fs::exists(dir.path() / "pwned"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));

    // With PATH reduced to this directory and the script removed, there is no xdg-open to start.
    // The call must return false and log an error naming the program.
    SetEnv("PATH", dir.path().string().c_str());
    fs::remove(script);
    LogCapture log;
    EXPECT_FALSE(Application::OpenURL("https://example.test/"));
    EXPECT_TRUE(log.Contains(LogChannel::Error, "xdg-open"));
}

// Quit leaves the process running and just raises the flag, which stays up until it is cleared.
// The first check relies on TearDown having lowered it after earlier tests of this fixture.
TEST_F(ApplicationTest, QuitSetsAFlagForTheAppLoop) {
    EXPECT_FALSE(Application::IsQuitRequested());
    Application::Quit();
    EXPECT_TRUE(Application::IsQuitRequested());
    Application::ClearQuitRequest();
    EXPECT_FALSE(Application::IsQuitRequested());
}

}  // namespace
}  // namespace Engine
