/*
 * Checks that the tags and layers written in the shipped content files are ones the game or the
 * engine knows. UnknownNames parses a file's text and FindUnknownNames walks the object tree,
 * adding one message per bad value; an empty result means the file passes. The first test proves
 * the checker on a small template with planted mistakes, and the second runs it over the content
 * folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/StrictJson.h"
#include "engine/physics/LayerMask.h"
#include "foundation/json/JsonText.h"
#include "generated/TagsAndLayers.h"
#include "tests/game/support/GameTest.h"
#include "tests/support/TempDir.h"

using namespace Engine;

namespace {

// A tag that is not a string counts as unknown, and the type is tested first so that AsString is
// only called on a string.
bool IsGameTag(const Value& tag) {
    const auto& all = Game::Tags::All;
    return tag.IsString() &&
           std::find(std::begin(all), std::end(all), tag.AsString()) != std::end(all);
}

// Named by the engine or by the game.
bool IsNamedLayer(const Value& layer) {
    // The type and the range 0 to 31 are checked before the value is narrowed to int and looked
    // up, so a huge number cannot be cut down to a valid layer.
    return layer.IsInt() && layer.AsInt() >= 0 && layer.AsInt() < 32 &&
           !LayerMask::LayerToName(static_cast<int>(layer.AsInt())).empty();
}

// "<file>/<object path>: ..." for each object written in the file (instances of other
// templates included, as the file sets them) whose tag is not one of the game's tags or whose
// layer has no name.
void FindUnknownNames(const Value& node, const std::string& where, std::vector<std::string>& out) {
    // An instance of another template often has no name of its own in the file, so its path shows
    // "?" instead.
    const Value* name = node.Find("name");
    std::string path = where + "/" + (name && name->IsString() ? name->AsString() : "?");
    // A missing tag or layer is accepted; only a value that is present gets checked.
    if (const Value* tag = node.Find("tag"); tag && !IsGameTag(*tag))
        out.push_back(path + ": unknown tag " + KorvexUtils::JsonText::Write(*tag));
    if (const Value* layer = node.Find("layer"); layer && !IsNamedLayer(*layer))
        out.push_back(path + ": unnamed layer " + KorvexUtils::JsonText::Write(*layer));
    // An object's own messages come before those of its children, and children follow in file
    // order. The first test compares the whole list and depends on this order.
    if (const Value* children = node.Find("children"); children && children->IsList()) {
        for (const Value& child : children->AsList())
            FindUnknownNames(child, path, out);
    }
}

std::vector<std::string> UnknownNames(std::string_view text, const std::string& source) {
    std::string error;
    std::optional<Value> root = StrictJson::Read(text, source, error);
    // Text that does not parse yields the parser's error as the only entry, so a broken file fails
    // the test just as an unknown name does.
    if (!root) return {error};
    std::vector<std::string> out;
    FindUnknownNames(*root, source, out);
    return out;
}

class ContentNames : public GameTestSupport::GameTest {};

// The root and the wall use known names and must stay silent. The hand, two levels down, gives two
// messages, and the unnamed template instance gives one.
TEST_F(ContentNames, AnUnknownTagOrAnUnnamedLayerAnywhereInATemplateIsReported) {
    auto unknown = UnknownNames(R"({"name": "Root", "tag": "Enemy", "layer": 9, "children": [
        {"name": "Wall", "tag": "Wall"},
        {"name": "Arm", "children": [{"name": "Hand", "tag": "Enemies", "layer": 13}]},
        {"template": "Prefabs/Bumper", "tag": "Bumpers"}]})",
                                "probe");
    EXPECT_EQ((std::vector<std::string>{"probe/Root/Arm/Hand: unknown tag \"Enemies\"",
                                        "probe/Root/Arm/Hand: unnamed layer 13",
                                        "probe/Root/?: unknown tag \"Bumpers\""}),
              unknown);
}

TEST_F(ContentNames, EveryTagAndLayerOfTheContentFilesIsTheGamesOrTheEnginesOwn) {
    const auto content = TestSupport::SourceDir() / "content";
    std::vector<std::string> unknown;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(content)) {
        if (entry.path().extension() != ".json" || entry.path().filename() == "TagsAndLayers.json")
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        auto found = UnknownNames(text.str(), entry.path().lexically_relative(content).string());
        unknown.insert(unknown.end(), found.begin(), found.end());
        ++files;
    }
    // Without this count, a wrong or empty content folder would pass with nothing checked.
    EXPECT_LT(0, files) << "no content files under " << content;
    EXPECT_EQ(std::vector<std::string>{}, unknown);
}

}  // namespace
