#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace Engine {

class PreferenceFile;

// Small values by key, kept in an SQLite file inside a folder. Each value remembers its
// kind: reading a key as another kind than it was written with gives the default. A write
// is on disk (safe against a crash of the process) when the call returns; in the browser it
// is then copied on to the browser's storage.
//
// A store that cannot be opened, or a file that is not one (not a database, or a database
// with anything but the store's one table), is reported through the error log, left
// untouched on disk, and the object works from memory for the session. Values
// are read into memory at opening, so one object should own a store file at a time.
class Preferences {
public:
    static constexpr const char* FileName = "prefs.sqlite";

    explicit Preferences(const std::filesystem::path& folder);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool GetBool(std::string_view key, bool defaultValue = false) const;
    std::int64_t GetLong(std::string_view key, std::int64_t defaultValue = 0) const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void SetBool(std::string_view key, bool value);
    void SetLong(std::string_view key, std::int64_t value);

    // The writes made while a Batch lives reach the file in one transaction when the outermost
    // batch ends: after a crash either all of them are there or none.
    class Batch {
    public:
        explicit Batch(Preferences& preferences);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Preferences& _preferences;
    };

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // False when the store could not be opened or a write failed; values then live in
    // memory only, and Error() says what went wrong.
    bool IsPersistent() const { return _file != nullptr; }
    const std::string& Error() const { return _error; }
    const std::filesystem::path& Path() const { return _path; }

    // The store the game uses. Shared() opens the one in DataPaths::UserDataDir() on first
    // use; OpenShared replaces it (tests give each case a fresh folder). References taken
    // from Shared() end with the next OpenShared.
    static Preferences& Shared();
    static Preferences& OpenShared(const std::filesystem::path& folder);

    // The kinds as stored in the file; the numbers must not change.
    enum class Kind { Int = 1, Float = 2, String = 3, Bool = 4, Long = 5 };
    struct Value {
        Kind kind;
        std::variant<std::int64_t, double, std::string> data;
    };

private:
    const Value* Find(std::string_view key, Kind kind) const;
    void Set(std::string_view key, Value value);
    void FailPersistence(const std::string& what);
    void EndWrite();

    std::filesystem::path _path;
    std::map<std::string, Value, std::less<>> _values;
    std::unique_ptr<PreferenceFile> _file;
    std::string _error;
    int _batches = 0;
};

}  // namespace Engine
