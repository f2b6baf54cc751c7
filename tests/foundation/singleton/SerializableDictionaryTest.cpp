/*
 * Checks that a dictionary which keeps insertion order survives a trip through JSON, where it is
 * written as two parallel arrays, m_keys and m_values. Serialising fills the arrays from the map
 * and reading rebuilds the map from them, after which the arrays are dropped again. Some tests go
 * through RecordJson, others call the two hooks directly, so a failure can be placed in the JSON
 * layer or in the hooks.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/json/RecordJson.h"
#include "foundation/singleton/SerializableDictionary.h"

using KorvexUtils::SerializableDictionary;
namespace RecordJson = KorvexUtils::RecordJson;

namespace {

struct Step {
    std::string name;
    int count = 0;
    bool operator==(const Step&) const = default;
    // The order of the fields here is their order in the JSON text, which the round trip compares
    // character by character.
    static constexpr auto JsonFields() {
        return std::tuple{RecordJson::Field{"name", &Step::name},
                          RecordJson::Field{"count", &Step::count}};
    }
};

// A record holding a dictionary, as stored progress does.
struct Progress {
    int version = 0;
    SerializableDictionary<std::string, Step> steps;
    static constexpr auto JsonFields() {
        return std::tuple{RecordJson::Field{"version", &Progress::version},
                          RecordJson::Field{"steps", &Progress::steps}};
    }
};

using Entries = std::vector<std::pair<std::string, Step>>;

// Copies the entries into a vector, so one comparison checks content and order together.
Entries EntriesOf(const SerializableDictionary<std::string, Step>& dict) {
    return Entries(dict.begin(), dict.end());
}

}  // namespace

// The keys go in as b, then a, so a container that sorts would fail: text and map must both give b
// first.
TEST(SerializableDictionary, RoundTripKeepsEntriesInOrderAndDropsTheArrays) {
    Progress progress{3, {}};
    progress.steps.Add("b", {"second", 2});
    progress.steps.Add("a", {"first", 1});

    const std::string text = RecordJson::ToJson(progress);
    EXPECT_EQ(R"({"version":3,"steps":{"m_keys":["b","a"],)"
              R"("m_values":[{"name":"second","count":2},{"name":"first","count":1}]}})",
              text);
    // Writing leaves no arrays behind.
    EXPECT_FALSE(progress.steps.m_keys);

    auto read = RecordJson::FromJson<Progress>(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(3, read->version);
    EXPECT_EQ((Entries{{"b", {"second", 2}}, {"a", {"first", 1}}}), EntriesOf(read->steps));
    EXPECT_FALSE(read->steps.m_keys);
    EXPECT_FALSE(read->steps.m_values);
}

// Arrays that cannot be matched one to one leave the map as it was, yet the read still reports
// success. The filled map is tried too, because a reader that cleared the map before checking the
// arrays would pass with a fresh one.
TEST(SerializableDictionary, StoredArraysThatDoNotPairUpChangeNothing) {
    struct Case {
        const char* name;
        const char* stored;
    };
    const Case cases[] = {
        {"three keys, two values",
         R"({"m_keys":["a","b","c"],"m_values":[{"name":"x"},{"name":"y"}]})"},
        {"keys missing", R"({"m_values":[{"name":"x"}]})"},
        {"values missing", R"({"m_keys":["a"]})"},
        {"keys not an array", R"({"m_keys":"a","m_values":[{"name":"x"}]})"},
        {"a key of the wrong kind", R"({"m_keys":[1],"m_values":[{"name":"x"}]})"},
    };
    for (const Case& c : cases) {
        // A fresh map stays empty...
        auto fresh = RecordJson::FromJson<SerializableDictionary<std::string, Step>>(c.stored);
        ASSERT_TRUE(fresh) << c.name;
        EXPECT_EQ(0u, fresh->Count()) << c.name;
        // ...and a filled one keeps its content.
        SerializableDictionary<std::string, Step> filled;
        filled.Add("kept", {"k", 7});
        ASSERT_TRUE(RecordJson::FromJsonOverwrite(c.stored, filled)) << c.name;
        EXPECT_EQ((Entries{{"kept", {"k", 7}}}), EntriesOf(filled)) << c.name;
    }
}

// The pairs are applied in turn: a=1, b=2, then a=3 overwrites the first value. The key keeps its
// first position, giving keys a, b and values 3, 2.
TEST(SerializableDictionary, RepeatedStoredKeyKeepsTheLastValue) {
    SerializableDictionary<std::string, int> dict;
    dict.m_keys = {"a", "b", "a"};
    dict.m_values = {1, 2, 3};
    dict.OnAfterDeserialize();
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), dict.Keys());
    EXPECT_EQ((std::vector<int>{3, 2}), dict.Values());
}

TEST(SerializableDictionary, BeforeSerializeMirrorsTheMapIntoTheArrays) {
    SerializableDictionary<int, std::string> dict;
    dict[5] = "five";
    dict[1] = "one";
    dict.OnBeforeSerialize();
    EXPECT_EQ((std::vector<int>{5, 1}), dict.m_keys);
    EXPECT_EQ((std::vector<std::string>{"five", "one"}), dict.m_values);
}

TEST(SerializableDictionary, MapOperations) {
    SerializableDictionary<std::string, int> dict;
    EXPECT_TRUE(dict.Add("a", 1));
    EXPECT_FALSE(dict.Add("a", 9));
    dict["b"] = 2;
    dict["c"] = 3;
    // Assigning to a key that exists changes its value in place, so a stays ahead of b and c.
    dict["a"] = 4;
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), dict.Keys());
    EXPECT_EQ((std::vector<int>{4, 2, 3}), dict.Values());

    int value = 0;
    EXPECT_TRUE(dict.TryGetValue("b", value));
    EXPECT_EQ(2, value);
    EXPECT_FALSE(dict.TryGetValue("z", value));
    EXPECT_TRUE(dict.Contains({"c", 3}));
    EXPECT_FALSE(dict.Contains({"c", 4}));
    // Removing a pair needs key and value to match: c holds 3, so the pair with 4 removes nothing.
    EXPECT_FALSE(dict.Remove(std::pair<std::string, int>{"c", 4}));
    EXPECT_TRUE(dict.Remove(std::pair<std::string, int>{"c", 3}));
    EXPECT_TRUE(dict.Remove("a"));
    EXPECT_FALSE(dict.Remove("a"));
    EXPECT_EQ(1u, dict.Count());

    std::array<std::pair<std::string, int>, 2> out{};
    // One entry, b, is left. Index 2 is past the end of the two-element array and is refused;
    // index 1 leaves just enough room.
    EXPECT_FALSE(dict.CopyTo(out, 2));
    EXPECT_TRUE(dict.CopyTo(out, 1));
    EXPECT_EQ((std::pair<std::string, int>{"b", 2}), out[1]);
    dict.Clear();
    EXPECT_FALSE(dict.ContainsKey("b"));
}
