#pragma once

// The SQLite side of Preferences; only Preferences.cpp uses it.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/Preferences.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

class PreferenceFile {
public:
    using ValueMap = std::map<std::string, Preferences::Value, std::less<>>;

    // Opens or creates the store and reads every value into `values`. Nothing is returned
    // when the file cannot be used; `error` then says why. Only a new or empty file, or
    // a database with exactly the store's table, is written to; any other file is left
    // byte for byte as it was.
    static std::unique_ptr<PreferenceFile> Open(const std::filesystem::path& file, ValueMap& values,
                                                std::string& error);
    ~PreferenceFile();
    PreferenceFile(const PreferenceFile&) = delete;
    PreferenceFile& operator=(const PreferenceFile&) = delete;

    // Each call is one transaction; false (with `error` set) when it did not commit.
    bool Write(std::string_view key, const Preferences::Value& value, std::string& error);
    bool Delete(std::string_view key, std::string& error);
    bool DeleteAll(std::string& error);
    // The writes between Begin and Commit are one transaction; a failed commit rolls back.
    bool Begin(std::string& error);
    bool Commit(std::string& error);

private:
    explicit PreferenceFile(sqlite3* db) : _db(db) {}
    bool Prepare(std::string& error);
    bool Load(ValueMap& values, std::string& error);
    bool Run(sqlite3_stmt* statement, std::string& error);
    std::string LastError() const;

    sqlite3* _db;
    sqlite3_stmt* _write = nullptr;
    sqlite3_stmt* _delete = nullptr;
    sqlite3_stmt* _deleteAll = nullptr;
};

}  // namespace Engine
