/*
 * Turns the shop's JSON file into a checked catalogue and looks items up in it. Shipped finds the
 * file and passes its text to Read, which has ReadItem check each entry and then checks the list
 * as a whole. One bad item rejects the entire catalogue, and Shipped then keeps an empty one in
 * its place. Find and Default return pointers into the catalogue's own list, valid only as long as
 * that catalogue stays in place.
 */
#include "game/model/ShopCatalogue.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/ComponentTypes.h"
#include "engine/core/RecordSettings.h"
#include "engine/core/Resources.h"
#include "engine/core/StrictJson.h"
#include "foundation/log/KorLog.h"

namespace Game::Scripts::Models {

namespace {

const KorvexLog::KorLog Log{"ShopCatalogue", KorvexLog::DebugLevels::Info};

// The catalogue's values refer to no objects or templates.
struct NoReferences final : Engine::BuildContext {
    Engine::GameObject* FindObject(std::string_view) const override { return nullptr; }
    const Engine::Template* LoadTemplate(std::string_view, std::string& error) const override {
        error = "a shop item refers to no template";
        return nullptr;
    }
};

// An item as the file writes it.
struct Written {
    std::string id;
    std::string kind;
    std::string name;
    // An impossible price marks a missing one: without "price" the -1 stays and is refused, while
    // a written 0 means free.
    std::int32_t price = -1;
    Engine::Color color;
    float size = 0.3f;
    float lifetime = 0.22f;
};

// Ids go into the stored list of bought items, which commas separate.
bool IsId(const std::string& id) {
    if (id.empty()) return false;
    for (char c : id) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// The item, or what is wrong with it.
Engine::SettingError ReadItem(const Engine::Value& v, ShopItem& out) {
    using Engine::RecordMember;
    // The raw values land here first, because the kind is still text and the checks must come
    // before the copy.
    Written w;
    NoReferences none;
    if (auto e =
            Engine::ReadRecord(v, none, w, RecordMember<Written, std::string>{"id", &Written::id},
                               RecordMember<Written, std::string>{"kind", &Written::kind},
                               RecordMember<Written, std::string>{"name", &Written::name},
                               RecordMember<Written, std::int32_t>{"price", &Written::price},
                               RecordMember<Written, float>{"size", &Written::size},
                               RecordMember<Written, float>{"lifetime", &Written::lifetime},
                               RecordMember<Written, Engine::Color>{"color", &Written::color})) {
        return e;
    }
    if (!IsId(w.id)) return "'id' must be lower-case letters, digits, '-' or '_'";
    if (w.kind == "colour") {
        out.kind = ShopItemKind::CharacterColour;
    } else if (w.kind == "trail") {
        out.kind = ShopItemKind::BulletTrail;
    } else {
        return "'kind' must be \"colour\" or \"trail\", not \"" + w.kind + "\"";
    }
    if (w.name.empty()) return "'name' is missing";
    if (w.price < 0) return "'price' must be given, 0 or more coins";
    // Asked of the JSON itself, since a colour left at its default could not be told from one that
    // was written.
    if (!v.Contains("color")) return "'color' is missing";
    // Written as "not above 0" rather than "0 or less", so that NaN is refused as well.
    if (!(w.size > 0) || !(w.lifetime > 0)) return "'size' and 'lifetime' must be above 0";
    out.id = w.id;
    out.name = w.name;
    out.price = w.price;
    out.color = w.color;
    out.size = w.size;
    out.lifetime = w.lifetime;
    return std::nullopt;
}

}  // namespace

std::optional<ShopCatalogue> ShopCatalogue::Read(std::string_view text, std::string_view source,
                                                 std::string& error) {
    std::optional<Engine::Value> root = Engine::StrictJson::Read(text, source, error);
    if (!root) return std::nullopt;
    const Engine::Value* items = root->IsMap() ? root->Find("items") : nullptr;
    if (!items || !items->IsList()) {
        error = std::string(source) + ": expected an object with a list \"items\"";
        return std::nullopt;
    }
    ShopCatalogue catalogue;
    std::set<std::string, std::less<>> ids;
    for (size_t i = 0; i < items->AsList().size(); ++i) {
        ShopItem item;
        Engine::SettingError wrong = ReadItem(items->AsList()[i], item);
        // An id is recorded only for an item that read well; insert reports false when an earlier
        // item has it.
        if (!wrong && !ids.insert(item.id).second) wrong = "the id \"" + item.id + "\" is taken";
        if (wrong) {
            // Items are counted from 0, so the second entry is reported as "item 1".
            error = std::string(source) + ": item " + std::to_string(i) + ": " + *wrong;
            return std::nullopt;
        }
        catalogue._items.push_back(std::move(item));
    }
    // Needs a second pass after all items are in, because a kind's free item may stand below its
    // paid ones. A kind with no items at all passes, and so does an empty list.
    for (const ShopItem& item : catalogue._items) {
        if (!catalogue.Default(item.kind)) {
            error = std::string(source) + ": no free item of the kind of \"" + item.id +
                    "\": one of each kind sold must cost 0, to be worn at first";
            return std::nullopt;
        }
    }
    return catalogue;
}

const ShopCatalogue& ShopCatalogue::Shipped() {
    // By file, for the process: the level solver's many worlds each wake a character.
    static std::map<std::filesystem::path, ShopCatalogue> read;
    // The path is the key, so a different content folder gets its own catalogue instead of the
    // first one read.
    const std::filesystem::path path = Engine::Resources::ContentDir() / "shop" / "Items.json";
    auto known = read.find(path);
    if (known != read.end()) return known->second;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Stands as the reason when the file does not open; otherwise Read replaces it if the text is
    // bad.
    std::string error = path.string() + ": cannot be read";
    std::optional<ShopCatalogue> catalogue;
    if (in) catalogue = Read(text.str(), path.string(), error);
    if (!catalogue) {
        Log.Error("the shop sells nothing: " + error);
        // The empty catalogue is stored like a good one, so a broken file is read and logged once
        // per path, and later changes to it are not picked up.
        catalogue.emplace();
    }
    // Map entries do not move when others are added, so the returned reference stays valid for a
    // Shop that holds it.
    return read.emplace(path, std::move(*catalogue)).first->second;
}

// An empty id, as stored when nothing was chosen, matches no item from Read, because IsId refuses
// empty ids; the caller gets null.
const ShopItem* ShopCatalogue::Find(std::string_view id) const {
    for (const ShopItem& item : _items)
        if (item.id == id) return &item;
    return nullptr;
}

// With several free items of one kind the earliest in the file wins, so their order there decides
// what is worn at first.
const ShopItem* ShopCatalogue::Default(ShopItemKind kind) const {
    for (const ShopItem& item : _items)
        if (item.kind == kind && item.price == 0) return &item;
    return nullptr;
}

}  // namespace Game::Scripts::Models
