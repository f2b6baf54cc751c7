#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/Value.h"
#include "foundation/json/RecordJson.h"

namespace KorvexUtils {

// SerializableDictionaryBase<>, without arguments, is the base of every serialisable
// dictionary: the hooks around storing one.
template <class TKey = void, class TValue = void, class TValueStorage = void>
class SerializableDictionaryBase;

template <>
class SerializableDictionaryBase<> {
public:
    virtual ~SerializableDictionaryBase() = default;
    // Mirrors the map into the two stored arrays.
    virtual void OnBeforeSerialize() = 0;
    // Rebuilds the map from the two stored arrays, when both are there with the same length.
    virtual void OnAfterDeserialize() = 0;
};

// A map that is stored as two arrays of equal length, {"m_keys":[...],"m_values":[...]}, the
// keys and the values in the map's order, which is the order of insertion. Look-ups are linear,
// which suits the small maps it stores. The record serializer reads and writes it like a record
// member (ToJsonValue / FromJsonValue).
template <class TKey, class TValue, class TValueStorage>
class SerializableDictionaryBase : public SerializableDictionaryBase<> {
public:
    using Entry = std::pair<TKey, TValue>;
    using iterator = typename std::vector<Entry>::iterator;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    // The stored arrays: filled by OnBeforeSerialize or by reading, dropped once the map has
    // been rebuilt from them.
    std::optional<std::vector<TKey>> m_keys;
    std::optional<std::vector<TValueStorage>> m_values;

    // The value under key, added with a default value when the key is new.
    TValue& operator[](const TKey& key) {
        if (auto it = Find(key); it != m_dict.end()) return it->second;
        return m_dict.emplace_back(key, TValue{}).second;
    }
    // False, and nothing changes, when the key is already there.
    bool Add(const TKey& key, TValue value) {
        if (ContainsKey(key)) return false;
        m_dict.emplace_back(key, std::move(value));
        return true;
    }
    bool Remove(const TKey& key) {
        auto it = Find(key);
        if (it == m_dict.end()) return false;
        m_dict.erase(it);
        return true;
    }
    bool ContainsKey(const TKey& key) const { return Find(key) != m_dict.end(); }
    bool TryGetValue(const TKey& key, TValue& value) const {
        auto it = Find(key);
        if (it == m_dict.end()) return false;
        value = it->second;
        return true;
    }
    std::size_t Count() const { return m_dict.size(); }
    std::vector<TKey> Keys() const {
        return Project([](const Entry& e) { return e.first; });
    }
    std::vector<TValue> Values() const {
        return Project([](const Entry& e) { return e.second; });
    }
    void Clear() { m_dict.clear(); }

    // The pair forms: the key with an equal value.
    bool Contains(const Entry& entry) const {
        auto it = Find(entry.first);
        return it != m_dict.end() && it->second == entry.second;
    }
    bool Remove(const Entry& entry) {
        if (!Contains(entry)) return false;
        return Remove(entry.first);
    }
    // Copies the entries into array from index on; false, copying nothing, when they do not fit.
    bool CopyTo(std::span<Entry> array, std::size_t index) const {
        if (index > array.size() || array.size() - index < m_dict.size()) return false;
        std::copy(m_dict.begin(), m_dict.end(), array.begin() + static_cast<std::ptrdiff_t>(index));
        return true;
    }

    iterator begin() { return m_dict.begin(); }
    iterator end() { return m_dict.end(); }
    const_iterator begin() const { return m_dict.begin(); }
    const_iterator end() const { return m_dict.end(); }

    void OnBeforeSerialize() override {
        auto [keys, values] = StoredArrays();
        m_keys = std::move(keys);
        m_values = std::move(values);
    }

    void OnAfterDeserialize() override {
        if (!m_keys || !m_values || m_keys->size() != m_values->size()) return;
        m_dict.clear();
        for (std::size_t i = 0; i < m_keys->size(); ++i)
            (*this)[(*m_keys)[i]] = GetValue(*m_values, i);
        m_keys.reset();
        m_values.reset();
    }

    // The stored form, written straight from the map.
    Engine::Value ToJsonValue() const {
        auto [keys, values] = StoredArrays();
        Engine::Value::Map stored;
        stored.emplace_back("m_keys", RecordJson::ToValue(keys));
        stored.emplace_back("m_values", RecordJson::ToValue(values));
        return Engine::Value(std::move(stored));
    }
    // Reads the two arrays and rebuilds the map from them; an array that is missing or not an
    // array of the right kind counts as missing. False when the value is not an object.
    bool FromJsonValue(const Engine::Value& value) {
        if (!value.IsMap()) return false;
        m_keys = ReadArray<TKey>(value.Find("m_keys"));
        m_values = ReadArray<TValueStorage>(value.Find("m_values"));
        OnAfterDeserialize();
        return true;
    }

protected:
    virtual TValue GetValue(const std::vector<TValueStorage>& storage, std::size_t index) const = 0;
    virtual void SetValue(std::vector<TValueStorage>& storage, std::size_t index,
                          const TValue& value) const = 0;

private:
    auto Find(const TKey& key) {
        return std::find_if(m_dict.begin(), m_dict.end(),
                            [&](const Entry& e) { return e.first == key; });
    }
    auto Find(const TKey& key) const {
        return std::find_if(m_dict.begin(), m_dict.end(),
                            [&](const Entry& e) { return e.first == key; });
    }
    template <class F>
    auto Project(F f) const {
        std::vector<std::decay_t<decltype(f(std::declval<const Entry&>()))>> out;
        out.reserve(m_dict.size());
        for (const Entry& e : m_dict)
            out.push_back(f(e));
        return out;
    }
    std::pair<std::vector<TKey>, std::vector<TValueStorage>> StoredArrays() const {
        std::vector<TKey> keys(m_dict.size());
        std::vector<TValueStorage> values(m_dict.size());
        for (std::size_t i = 0; i < m_dict.size(); ++i) {
            keys[i] = m_dict[i].first;
            SetValue(values, i, m_dict[i].second);
        }
        return {std::move(keys), std::move(values)};
    }
    template <class Item>
    static std::optional<std::vector<Item>> ReadArray(const Engine::Value* stored) {
        std::vector<Item> items;
        if (!stored || !RecordJson::FromValue(*stored, items)) return std::nullopt;
        return items;
    }

    std::vector<Entry> m_dict;
};

// A serialisable dictionary whose values are stored as they are.
template <class TKey, class TValue>
class SerializableDictionary final : public SerializableDictionaryBase<TKey, TValue, TValue> {
protected:
    TValue GetValue(const std::vector<TValue>& storage, std::size_t index) const override {
        return storage[index];
    }
    void SetValue(std::vector<TValue>& storage, std::size_t index,
                  const TValue& value) const override {
        storage[index] = value;
    }
};

}  // namespace KorvexUtils
