/*
 * Tests a preference store kept in an SQLite file, and the choice of the folder for user data.
 * Most store tests write through one Preferences object, destroy it and read through a second one,
 * so the values have to come from disk. The failure tests expect a store that cannot use its file
 * to report that, go on working in memory and leave what it found on disk unchanged. Crash tests
 * write in a forked child that exits without destructors and read in the parent. The folder tests
 * change environment variables and put them back afterwards.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/DataPaths.h"
#include "engine/platform/Log.h"
#include "engine/platform/Preferences.h"
#include "tests/support/SkipInBrowser.h"
#include "tests/support/TempDir.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

// Gives an empty string when the file cannot be opened, so a missing file and an empty one look
// the same here.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names only, without descending into subfolders. Comparing listings shows side files, such as a
// journal, that a store left next to its database.
std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Gives each test a fresh folder and a log capture. Open() returns an owning pointer so that a
// test can close the store by ending a scope and then open the same file again.
class PreferencesTest : public ::testing::Test {
protected:
    std::unique_ptr<Preferences> Open() { return std::make_unique<Preferences>(dir.path()); }

    TestSupport::TempDir dir;
    LogCapture log;
};

TEST_F(PreferencesTest, EveryKindSurvivesAReopen) {
    // The explicit length carries the string past the embedded nul; built from the literal alone
    // it would end there, and a store that cuts at a nul would go unnoticed.
    const std::string text("zwölf \"quoted\" 'single' \0 after nul", 35);
    {
        auto prefs = Open();
        ASSERT_TRUE(prefs->IsPersistent()) << prefs->Error();
        prefs->SetInt("int", std::numeric_limits<int>::min());
        prefs->SetFloat("float", 0.1f);
        // SQLite turns a NaN bound as a floating-point value into NULL, so this key checks that
        // such a value does not come back as 0 or as missing.
        prefs->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        prefs->SetString("string", text);
        prefs->SetString("empty", "");
        prefs->SetBool("bool", true);
        // This value has no exact double: a detour through floating point would round it to min()
        // and fail the comparison below.
        prefs->SetLong("long", std::numeric_limits<std::int64_t>::min() + 1);
        prefs->SetInt("overwritten", 1);
        prefs->SetInt("overwritten", 2);
        // A key holds one value of one kind. The second write replaces the integer, so GetInt()
        // further down gets its default of -1 while GetString() gets "five".
        prefs->SetInt("kindChanged", 5);
        prefs->SetString("kindChanged", "five");
    }
    auto prefs = Open();
    EXPECT_EQ(prefs->GetInt("int"), std::numeric_limits<int>::min());
    EXPECT_EQ(prefs->GetFloat("float"), 0.1f);
    EXPECT_TRUE(std::isnan(prefs->GetFloat("nan")));
    EXPECT_EQ(prefs->GetString("string"), text);
    // Tells a stored empty string from an absent key; the default passed on the next line must not
    // replace it.
    EXPECT_TRUE(prefs->HasKey("empty"));
    EXPECT_EQ(prefs->GetString("empty", "default"), "");
    EXPECT_TRUE(prefs->GetBool("bool"));
    EXPECT_EQ(prefs->GetLong("long"), std::numeric_limits<std::int64_t>::min() + 1);
    EXPECT_EQ(prefs->GetInt("overwritten"), 2);
    EXPECT_EQ(prefs->GetString("kindChanged"), "five");
    EXPECT_EQ(prefs->GetInt("kindChanged", -1), -1);
    // Neither reopening nor asking for a value as the wrong kind may log anything.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PreferencesTest, AbsentKeysGiveTheDefault) {
    auto prefs = Open();
    EXPECT_FALSE(prefs->HasKey("missing"));
    EXPECT_EQ(prefs->GetInt("missing", 7), 7);
    EXPECT_EQ(prefs->GetFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(prefs->GetString("missing", "x"), "x");
    EXPECT_TRUE(prefs->GetBool("missing", true));
    // 1LL << 40 needs more than 32 bits; cut down to an int it would become 0.
    EXPECT_EQ(prefs->GetLong("missing", 1LL << 40), 1LL << 40);
}

TEST_F(PreferencesTest, ReadingAnotherKindGivesTheDefault) {
    using Kind = Preferences::Kind;
    // A kind added to the store needs an entry here and a case in the switch below, or it is not
    // covered.
    const Kind kinds[] = {Kind::Int, Kind::Float, Kind::String, Kind::Bool, Kind::Long};
    auto prefs = Open();
    for (Kind written : kinds) {
        const std::string key = "key" + std::to_string(static_cast<int>(written));
        switch (written) {
            case Kind::Int:
                prefs->SetInt(key, 1);
                break;
            case Kind::Float:
                prefs->SetFloat(key, 1);
                break;
            case Kind::String:
                prefs->SetString(key, "1");
                break;
            case Kind::Bool:
                prefs->SetBool(key, true);
                break;
            case Kind::Long:
                prefs->SetLong(key, 1);
                break;
        }
    }
    // The first pass reads from the store that wrote the values, the second from a reopened one,
    // so both the values in memory and the rows on disk are checked for their kind.
    for (int pass = 0; pass < 2; ++pass) {
        for (Kind written : kinds) {
            const std::string key = "key" + std::to_string(static_cast<int>(written));
            SCOPED_TRACE(key + (pass ? " after reopening" : ""));
            // Stored values are 1 and defaults 9, so a conversion would show: the key written as a
            // float must give 9 here, not 1. For bool the pair is true and false.
            EXPECT_EQ(prefs->GetInt(key, 9), written == Kind::Int ? 1 : 9);
            EXPECT_EQ(prefs->GetFloat(key, 9), written == Kind::Float ? 1 : 9);
            EXPECT_EQ(prefs->GetString(key, "9"), written == Kind::String ? "1" : "9");
            EXPECT_EQ(prefs->GetBool(key, false), written == Kind::Bool);
            EXPECT_EQ(prefs->GetLong(key, 9), written == Kind::Long ? 1 : 9);
        }
        prefs = Open();
    }
}

TEST_F(PreferencesTest, DeletionsArePersisted) {
    {
        auto prefs = Open();
        prefs->SetInt("a", 1);
        prefs->SetInt("b", 2);
        prefs->DeleteKey("a");
        // Deleting a key that was never set must leave the other keys alone.
        prefs->DeleteKey("never-set");
        EXPECT_FALSE(prefs->HasKey("a"));
        EXPECT_TRUE(prefs->HasKey("b"));
    }
    {
        auto prefs = Open();
        EXPECT_FALSE(prefs->HasKey("a"));
        EXPECT_EQ(prefs->GetInt("b"), 2);
        prefs->SetString("c", "3");
        // At this point "b" comes from the file and "c" was written by this very store;
        // DeleteAll() has to remove both. The write after it shows that the store still saves.
        prefs->DeleteAll();
        EXPECT_FALSE(prefs->HasKey("b"));
        EXPECT_FALSE(prefs->HasKey("c"));
        prefs->SetInt("after", 4);
    }
    auto prefs = Open();
    EXPECT_FALSE(prefs->HasKey("b"));
    EXPECT_FALSE(prefs->HasKey("c"));
    EXPECT_EQ(prefs->GetInt("after"), 4);
}

TEST_F(PreferencesTest, KeysAreDataNotSql) {
    // Quotes and SQL fragments would break or change a statement built by pasting keys into it,
    // and % and _ are wildcards to LIKE. The last two keys are equal up to the nul: a store that
    // cuts there would read 109 for the first of them instead of 108.
    const std::vector<std::string> keys = {"'; DROP TABLE prefs; --",
                                           "a'b",
                                           "\"",
                                           "",
                                           "%",
                                           "_",
                                           "key with spaces ünïcödé",
                                           "x' OR '1'='1",
                                           std::string("nul\0inside", 10),
                                           "nul"};
    {
        auto prefs = Open();
        for (std::size_t i = 0; i < keys.size(); ++i)
            prefs->SetInt(keys[i], static_cast<int>(i) + 100);
        // Pasted into a DELETE between quotes, this key would make the condition true for every
        // row, and the values checked below would be gone.
        prefs->DeleteKey("x' OR '1'='1");
    }
    auto prefs = Open();
    ASSERT_TRUE(prefs->IsPersistent()) << prefs->Error();
    // Each value is the key's index plus 100, so it differs from the 0 that GetInt() gives for an
    // absent key, even at index 0.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == "x' OR '1'='1")
            EXPECT_FALSE(prefs->HasKey(keys[i]));
        else
            EXPECT_EQ(prefs->GetInt(keys[i]), static_cast<int>(i) + 100) << keys[i];
    }
    // Would exist if the key "a'b" had been cut at its quote.
    EXPECT_FALSE(prefs->HasKey("a"));
}

TEST_F(PreferencesTest, AWriteSurvivesACrashRightAfterTheCall) {
    SKIP_IN_BROWSER("fork");
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    // The child has to leave through _exit(): if it returned, it would run the remaining tests a
    // second time. Its exit code tells the parent whether the store was still writing to disk.
    if (child == 0) {
        Preferences prefs(dir.path());
        prefs.SetInt("written", 42);
        _exit(prefs.IsPersistent() ? 0 : 1);  // no destructors: the store is never closed
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WIFEXITED rules out a child killed by a signal, so a crash inside the store is not taken for
    // the planned exit.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Open()->GetInt("written"), 42);
}

// The process dies at one of three points of a batch of two writes: the file holds both or
// neither, and only the outermost batch commits.
TEST_F(PreferencesTest, ABatchIsOnDiskWholeOrNotAtAllAfterACrash) {
    SKIP_IN_BROWSER("fork");
    enum class Crash { AfterTheBatch, InsideTheBatch, AfterAnInnerBatch };
    for (Crash crash : {Crash::AfterTheBatch, Crash::InsideTheBatch, Crash::AfterAnInnerBatch}) {
        // Removes the store of the previous round; its 140 and 2 would otherwise be found again in
        // a round that must end with neither.
        fs::remove_all(dir.path() / Preferences::FileName);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            Preferences prefs(dir.path());
            {
                Preferences::Batch outer(prefs);
                {
                    Preferences::Batch inner(prefs);
                    prefs.SetInt("coins", 140);
                    prefs.SetInt("level", 2);
                    // Both batches are open here, so the two writes are still uncommitted when the
                    // process ends.
                    if (crash == Crash::InsideTheBatch) _exit(0);
                }
                // The inner batch has closed but the outer one has not. If the inner one
                // committed, the parent would find 140 and 2 where it expects nothing.
                if (crash == Crash::AfterAnInnerBatch) _exit(0);
            }
            _exit(prefs.IsPersistent() ? 0 : 1);  // no destructors: the store is never closed
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // Only the round that closes the outer batch leaves 140 and 2 on disk. In the others both
        // reads must give 0, the default for an absent key; one value without the other fails too.
        const bool whole = crash == Crash::AfterTheBatch;
        auto prefs = Open();
        EXPECT_EQ(whole ? 140 : 0, prefs->GetInt("coins")) << static_cast<int>(crash);
        EXPECT_EQ(whole ? 2 : 0, prefs->GetInt("level")) << static_cast<int>(crash);
    }
}

TEST_F(PreferencesTest, ACorruptFileIsReportedAndLeftAlone) {
    // The bytes run 0, 37, 74, 111, and so on, which is not how an SQLite file begins, so the file
    // is rejected as no database.
    std::string garbage;
    for (int i = 0; i < 4096; ++i)
        garbage += static_cast<char>((i * 37) % 251);
    const fs::path file = dir.path() / Preferences::FileName;
    std::ofstream(file, std::ios::binary) << garbage;
    {
        auto prefs = Open();
        EXPECT_FALSE(prefs->IsPersistent());
        EXPECT_NE(prefs->Error().find(file.string()), std::string::npos) << prefs->Error();
        EXPECT_NE(prefs->Error().find("not a database"), std::string::npos) << prefs->Error();
        // One error for the failed opening. The count is taken again after the writes and
        // DeleteAll() below and must still be 1: changes kept in memory do not log again.
        ASSERT_EQ(log.Texts(LogChannel::Error).size(), 1u);
        EXPECT_NE(log.Texts(LogChannel::Error)[0].find(file.string()), std::string::npos);

        EXPECT_EQ(prefs->GetInt("k", 3), 3);
        prefs->SetInt("k", 5);
        prefs->SetString("s", "kept in memory");
        EXPECT_EQ(prefs->GetInt("k"), 5);
        EXPECT_EQ(prefs->GetString("s"), "kept in memory");
        prefs->DeleteAll();
        EXPECT_FALSE(prefs->HasKey("k"));
        EXPECT_EQ(log.Texts(LogChannel::Error).size(), 1u);
    }
    // Compared after the store is destroyed, so a write made while closing would show up as well.
    EXPECT_EQ(ReadBytes(file), garbage);
    EXPECT_EQ(Listing(dir.path()), std::set<std::string>{Preferences::FileName});
}

// Runs SQL on a database file the way another program would.
void MakeDatabase(const fs::path& file, const std::string& sql) {
    // A failed ASSERT returns from this helper only and the calling test runs on, though it is
    // marked as failed. Closing the connection completes the file before the caller reads its
    // bytes.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST_F(PreferencesTest, AnotherDatabaseIsRefusedAndLeftAsItIs) {
    struct Case {
        const char* what;
        std::string sql;
    };
    // A store file counts as ours only if its table has the exact shape and stands alone. The WAL
    // case matters because merely reading such a database can create side files. The last case is
    // a valid database with a header but no table, unlike the zero-length file that the next test
    // expects to be accepted.
    const std::vector<Case> cases = {
        {"another program's table", "CREATE TABLE users(id INTEGER); INSERT INTO users VALUES(1)"},
        {"a prefs table of another shape", "CREATE TABLE prefs(key TEXT, value TEXT)"},
        {"our table beside another one",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
         "WITHOUT ROWID; CREATE TABLE extra(x)"},
        {"another program's database in WAL mode",
         "PRAGMA journal_mode=WAL; CREATE TABLE users(id INTEGER); INSERT INTO users VALUES(1)"},
        {"a database without tables", "PRAGMA user_version=7"},
    };
    for (const auto& c : cases) {
        TestSupport::TempDir folder;
        const fs::path file = folder.path() / Preferences::FileName;
        MakeDatabase(file, c.sql);
        // Bytes and listing are taken before the store sees the folder; both have to be the same
        // once it has been opened, written to and destroyed.
        const std::string before = ReadBytes(file);
        const auto listing = Listing(folder.path());
        // Drops the messages of earlier cases, so that the check below sees this one's error.
        log.Clear();
        {
            Preferences prefs(folder.path());
            EXPECT_FALSE(prefs.IsPersistent()) << c.what;
            EXPECT_NE(prefs.Error().find("not a preference store"), std::string::npos)
                << c.what << ": " << prefs.Error();
            EXPECT_TRUE(log.Contains(LogChannel::Error, file.string())) << c.what;
            prefs.SetInt("k", 1);
        }
        EXPECT_EQ(ReadBytes(file), before) << c.what;
        EXPECT_EQ(Listing(folder.path()), listing) << c.what;
    }
}

TEST_F(PreferencesTest, AnEmptyFileAndAnEarlierStoreAreOurs) {
    const fs::path file = dir.path() / Preferences::FileName;
    std::ofstream(file, std::ios::binary).flush();
    // The temporary store is destroyed at the end of the statement, so the next line reads the
    // value from the file.
    Open()->SetInt("k", 4);
    EXPECT_EQ(Open()->GetInt("k"), 4);

    // A store made with the table statement of earlier versions.
    TestSupport::TempDir earlier;
    // The row holds key 'k', kind 1 and value 9, and GetInt() must return the 9. Existing files
    // thus fix the number 1 as the integer kind, and giving the kinds new numbers would break
    // them.
    MakeDatabase(earlier.path() / Preferences::FileName,
                 "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER "
                 "NOT NULL, value) WITHOUT ROWID; INSERT INTO prefs VALUES('k', 1, 9)");
    Preferences prefs(earlier.path());
    EXPECT_TRUE(prefs.IsPersistent()) << prefs.Error();
    EXPECT_EQ(prefs.GetInt("k"), 9);
}

TEST_F(PreferencesTest, AnUnopenablePathIsReported) {
    // The store's name is taken by a folder with something in it.
    const fs::path file = dir.path() / Preferences::FileName;
    fs::create_directory(file);
    std::ofstream(file / "inside") << "x";
    {
        auto prefs = Open();
        EXPECT_FALSE(prefs->IsPersistent());
        EXPECT_NE(prefs->Error().find(file.string()), std::string::npos) << prefs->Error();
        EXPECT_TRUE(log.Contains(LogChannel::Error, file.string()));
        prefs->SetBool("b", true);
        EXPECT_TRUE(prefs->GetBool("b"));
    }
    // The store must not clear the way for its file by deleting or replacing what has its name.
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(ReadBytes(file / "inside"), "x");

    // The folder itself cannot be created because a file has its name.
    const fs::path blocker = dir.path() / "blocker";
    std::ofstream(blocker) << "plain file";
    log.Clear();
    // A folder cannot be made below a plain file, so this fails before there is a database to
    // open, and the error names the folder instead of the store file.
    Preferences prefs(blocker / "sub");
    EXPECT_FALSE(prefs.IsPersistent());
    EXPECT_NE(prefs.Error().find("cannot create the folder"), std::string::npos) << prefs.Error();
    EXPECT_TRUE(log.Contains(LogChannel::Error, (blocker / "sub").string()));
    EXPECT_EQ(ReadBytes(blocker), "plain file");
}

TEST_F(PreferencesTest, AFailedWriteKeepsTheValueInMemoryAndSaysSo) {
    auto prefs = Open();
    prefs->SetInt("before", 1);
    // Another connection holds the write lock past the store's busy wait.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / Preferences::FileName).c_str(), &other), SQLITE_OK);
    // The lock is released on this same thread, after SetInt() has returned. The write therefore
    // has to wait out its whole busy time and fail, whatever the timing of the machine.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    prefs->SetInt("during", 2);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_FALSE(prefs->IsPersistent());
    // The message has to name the key that was not saved as well as SQLite's reason.
    EXPECT_NE(prefs->Error().find("during"), std::string::npos) << prefs->Error();
    EXPECT_NE(prefs->Error().find("locked"), std::string::npos) << prefs->Error();
    EXPECT_TRUE(log.Contains(LogChannel::Error, prefs->Path().string()));
    EXPECT_EQ(prefs->GetInt("during"), 2);
    // The lock is gone by now, yet "later" is expected to be missing from the file below: after
    // one failed write the store stays in memory for the rest of its life.
    prefs->SetInt("later", 3);
    EXPECT_EQ(prefs->GetInt("later"), 3);

    // The new store is built before the assignment destroys the old one. Finding neither key
    // afterwards shows that closing the old store did not write its unsaved values either.
    prefs = Open();
    EXPECT_EQ(prefs->GetInt("before"), 1);
    EXPECT_FALSE(prefs->HasKey("during"));
    EXPECT_FALSE(prefs->HasKey("later"));
}

TEST_F(PreferencesTest, TheSharedStoreCanBeReopenedElsewhere) {
    Preferences& shared = Preferences::OpenShared(dir.path());
    EXPECT_EQ(&shared, &Preferences::Shared());
    EXPECT_EQ(shared.Path(), dir.path() / Preferences::FileName);
    shared.SetLong("shared", 77);
    // A second store reads the value while the shared one is still open, so the write must already
    // be committed.
    EXPECT_EQ(Open()->GetLong("shared"), 77);

    TestSupport::TempDir other;
    // Opening the shared store elsewhere switches to the other folder's content: the key written
    // before is not carried over, and Shared() now reports the new path.
    EXPECT_FALSE(Preferences::OpenShared(other.path()).HasKey("shared"));
    EXPECT_EQ(Preferences::Shared().Path().parent_path(), other.path());
}

// Keeps the environment of the test program intact. Only variables that were set are saved;
// TearDown() first unsets both names and then restores the saved ones, so a variable that was
// absent before is absent again. The override is cleared on both sides, since it outlives a single
// test.
class DataPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"})
            if (const char* value = std::getenv(name)) _saved.emplace_back(name, value);
        DataPaths::SetUserDataDir({});
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        unsetenv("HOME");
        for (const auto& [name, value] : _saved)
            setenv(name.c_str(), value.c_str(), 1);
        DataPaths::SetUserDataDir({});
    }

    // A null value removes the variable, while "" sets it to an empty string; the cases below need
    // both.
    static void Set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    std::vector<std::pair<std::string, std::string>> _saved;
};

TEST_F(DataPathsTest, FollowsTheEnvironmentUnlessOverridden) {
    // XDG_DATA_HOME counts only when it holds an absolute path. Unset, empty or relative, it is
    // passed over and the folder below HOME is used.
    const struct {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/data/xdg", "/home/player", "/data/xdg/ricochet"},
        {nullptr, "/home/player", "/home/player/.local/share/ricochet"},
        {"", "/home/player", "/home/player/.local/share/ricochet"},
        {"relative/xdg", "/home/player", "/home/player/.local/share/ricochet"},
    };
    for (const auto& c : cases) {
        Set("XDG_DATA_HOME", c.xdg);
        Set("HOME", c.home);
        EXPECT_EQ(DataPaths::UserDataDir(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
    }
    // Without HOME the account's home folder is used.
    Set("XDG_DATA_HOME", nullptr);
    Set("HOME", nullptr);
    // The account's home differs between machines, so only the form of the path is checked:
    // absolute, with the expected last part.
    const fs::path fallback = DataPaths::UserDataDir();
    EXPECT_TRUE(fallback.is_absolute()) << fallback;
    EXPECT_EQ(fallback.filename(), "ricochet");

    DataPaths::SetUserDataDir("/from/command/line");
    EXPECT_EQ(DataPaths::UserDataDir(), fs::path("/from/command/line"));
    DataPaths::SetUserDataDir({});
    // With the override cleared and both variables still unset, the answer has to be the same
    // fallback as before.
    EXPECT_EQ(DataPaths::UserDataDir(), fallback);
}

}  // namespace
}  // namespace Engine
