/*
 * Keeps typed values by key in a map in memory and mirrors changes to an SQLite file. Reads are
 * answered from the map alone, which the constructor fills from the file. Writes and deletions go
 * to the file first and then to the map, whether or not the file took them. A null _file is the
 * memory-only state: the constructor leaves it so when opening fails, FailPersistence puts it
 * there after a failed write, and nothing in the class opens the file again.
 */
#include "engine/platform/Preferences.h"

#include <utility>

#include "engine/platform/DataPaths.h"
#include "engine/platform/HostSystem.h"
#include "engine/platform/Log.h"
#include "engine/platform/PreferenceFile.h"

namespace Engine {

namespace {

std::unique_ptr<Preferences>& SharedStore() {
    static std::unique_ptr<Preferences> store;
    return store;
}

}  // namespace

Preferences::Preferences(const std::filesystem::path& folder) : _path(folder / FileName) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        _error = "cannot create the folder " + folder.string() + ": " + ec.message();
    } else {
        _file = PreferenceFile::Open(_path, _values, _error);
        // Open has left its reason in _error, which is read here before the longer message
        // replaces it.
        if (_file == nullptr) _error = "cannot open " + _path.string() + ": " + _error;
    }
    if (_file == nullptr) {
        // Whatever was read before the opening failed is dropped, so the session starts empty and
        // not with a part of the stored values.
        _values.clear();
        Log::Error("Preferences: " + _error +
                   ". Nothing on disk is changed; values are kept in memory for this session.");
    }
}

// Defined here because the header only declares PreferenceFile, and unique_ptr needs the complete
// type to delete it.
Preferences::~Preferences() = default;

const Preferences::Value* Preferences::Find(std::string_view key, Kind kind) const {
    const auto it = _values.find(key);
    // A key of another kind counts as missing: after SetInt("a", 5), GetLong("a", 7) gives 7. The
    // getters rely on this check, since std::get throws when the variant holds another
    // alternative.
    return it != _values.end() && it->second.kind == kind ? &it->second : nullptr;
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
    const Value* v = Find(key, Kind::Int);
    return v ? static_cast<int>(std::get<std::int64_t>(v->data)) : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
    const Value* v = Find(key, Kind::Float);
    return v ? static_cast<float>(std::get<double>(v->data)) : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
    const Value* v = Find(key, Kind::String);
    return v ? std::get<std::string>(v->data) : std::string(defaultValue);
}

bool Preferences::GetBool(std::string_view key, bool defaultValue) const {
    const Value* v = Find(key, Kind::Bool);
    return v ? std::get<std::int64_t>(v->data) != 0 : defaultValue;
}

std::int64_t Preferences::GetLong(std::string_view key, std::int64_t defaultValue) const {
    const Value* v = Find(key, Kind::Long);
    return v ? std::get<std::int64_t>(v->data) : defaultValue;
}

void Preferences::SetInt(std::string_view key, int value) {
    Set(key, {Kind::Int, std::int64_t{value}});
}

void Preferences::SetFloat(std::string_view key, float value) {
    Set(key, {Kind::Float, double{value}});
}

void Preferences::SetString(std::string_view key, std::string_view value) {
    Set(key, {Kind::String, std::string(value)});
}

void Preferences::SetBool(std::string_view key, bool value) {
    Set(key, {Kind::Bool, std::int64_t{value ? 1 : 0}});
}

void Preferences::SetLong(std::string_view key, std::int64_t value) {
    Set(key, {Kind::Long, value});
}

void Preferences::Set(std::string_view key, Value value) {
    std::string error;
    if (_file && !_file->Write(key, value, error))
        FailPersistence("cannot write key '" + std::string(key) + "': " + error);
    // After a failed write _file is already null, so this does nothing, and the map below still
    // takes the value.
    EndWrite();
    _values.insert_or_assign(std::string(key), std::move(value));
}

bool Preferences::HasKey(std::string_view key) const {
    return _values.find(key) != _values.end();
}

void Preferences::DeleteKey(std::string_view key) {
    std::string error;
    if (_file && !_file->Delete(key, error))
        FailPersistence("cannot delete key '" + std::string(key) + "': " + error);
    EndWrite();
    if (const auto it = _values.find(key); it != _values.end()) _values.erase(it);
}

void Preferences::DeleteAll() {
    std::string error;
    if (_file && !_file->DeleteAll(error)) FailPersistence("cannot delete all keys: " + error);
    EndWrite();
    _values.clear();
}

// A write outside a batch is persisted at once; inside one, when the batch commits.
void Preferences::EndWrite() {
    if (_file && _batches == 0) HostSystem::PersistWrites();
}

Preferences::Batch::Batch(Preferences& preferences) : _preferences(preferences) {
    std::string error;
    // Only the step from 0 to 1 begins a transaction; a nested batch just raises the count. The
    // count also rises in memory-only mode, so that the destructor's decrement matches.
    if (_preferences._batches++ == 0 && _preferences._file && !_preferences._file->Begin(error))
        _preferences.FailPersistence("cannot begin a batch of writes: " + error);
}

Preferences::Batch::~Batch() {
    // With two nested batches the inner one takes the count from 2 to 1 and returns; the outer one
    // reaches 0 and commits. EndWrite persists only at 0, so the decrement has to come first.
    if (--_preferences._batches > 0) return;
    std::string error;
    if (_preferences._file && !_preferences._file->Commit(error))
        _preferences.FailPersistence("cannot commit a batch of writes: " + error);
    _preferences.EndWrite();
}

void Preferences::FailPersistence(const std::string& what) {
    _file.reset();
    _error = what;
    Log::Error("Preferences: " + _path.string() + ": " + what +
               ". From now on values are kept in memory only.");
}

Preferences& Preferences::Shared() {
    auto& store = SharedStore();
    if (store == nullptr) store = std::make_unique<Preferences>(DataPaths::UserDataDir());
    return *store;
}

Preferences& Preferences::OpenShared(const std::filesystem::path& folder) {
    auto& store = SharedStore();
    // Destroying the old store first closes its file before the new one opens, which matters when
    // both use the same folder.
    store.reset();
    store = std::make_unique<Preferences>(folder);
    return *store;
}

}  // namespace Engine
