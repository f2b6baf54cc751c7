/*
 * Turns resource paths into templates and keeps them, so that later requests get the same object
 * back. A request goes through the cache, then path and nesting checks, then either a registered
 * function or a JSON file found under the content folder; the result is checked for depth and by
 * the scene before it is stored. Reading a file can request further templates, because an object
 * that names one starts from a copy of it, so loading and reading call each other. All of this
 * shares one registry, whose set of paths in progress stops cycles and overlong chains. Failures
 * come back as a null pointer and a message.
 */
#include "engine/core/Resources.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "engine/core/Scene.h"
#include "engine/core/StrictJson.h"
#include "engine/platform/Log.h"

namespace Engine {

namespace {

// Objects of a template, instanced ones included, nest at most this deep; templates that
// instance templates, at most this many in a chain. Both keep what reads and builds a
// hierarchy (recursively) well within the stack, whatever a file says.
constexpr int kMaxObjectDepth = 64;
// Compared with the number of paths in progress: with 16 of them being loaded, a request for a
// 17th is refused.
constexpr std::size_t kMaxTemplateNesting = 16;
// What one object may hold, an instanced template's own included: far above what a level
// needs, low enough that a file past it is refused before anything is built from it.
constexpr std::size_t kMaxComponents = 25000;
constexpr std::size_t kMaxChildren = 25000;

struct Registry {
    // Empty until a folder is set; ContentDir then searches near the executable.
    std::filesystem::path contentDir;
    // The transparent comparison lets these containers be searched by string_view without building
    // a string.
    std::map<std::string, std::function<Template()>, std::less<>> code;
    // Callers hold plain pointers to these templates. A pointer lasts until its path is registered
    // again or, for a template read from a file, until the cache is cleared.
    std::map<std::string, std::unique_ptr<Template>, std::less<>> loaded;
    std::set<std::string, std::less<>> loading;  // guards against templates that nest themselves
};

// Built at the first call, so templates can be registered from static initializers in other files,
// whatever order those run in.
Registry& Reg() {
    static Registry r;
    return r;
}

std::filesystem::path ExecutableDir() {
    // With an error code a failed read of the link does not throw; the current directory stands in
    // for the executable's.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

// The levels of objects in a node's hierarchy, the node itself counting one.
int Height(const TemplateNode& node) {
    int below = 0;
    for (const auto& child : node.children)
        below = std::max(below, Height(child));
    // An object without children counts 1, and a parent with one such child counts 2.
    return below + 1;
}

// A resource path names a file inside the content folder: no part may step out of it.
bool StaysInside(std::string_view resourcePath) {
    for (std::size_t start = 0;;) {
        const std::size_t slash = resourcePath.find('/', start);
        // Compares whole parts, so "a/../b" is refused while "a..b" passes. For the last part
        // slash is npos, and the oversized count makes substr take the rest.
        if (resourcePath.substr(start, slash - start) == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

// Folder names are lowercased but the file name keeps its case: "Props/Doors/Big" becomes
// props/doors/Big.json under the content folder.
std::filesystem::path FileFor(std::string_view resourcePath) {
    std::filesystem::path p = Resources::ContentDir();
    std::string_view rest = resourcePath;
    for (size_t slash; (slash = rest.find('/')) != std::string_view::npos;) {
        std::string folder(rest.substr(0, slash));
        for (char& c : folder)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        p /= folder;
        rest = rest.substr(slash + 1);
    }
    // The extension is appended as text, so a dot already in the name stays part of it.
    return p / (std::string(rest) + ".json");
}

// Reads one object of a data file into a node.
class NodeReader {
public:
    explicit NodeReader(std::string source) : _source(std::move(source)) {}

    // `depth` counts the object's ancestors.
    bool Read(const Value& v, const std::string& path, TemplateNode& node, std::string& error,
              int depth = 0) {
        // On failure the node may be half filled; both callers read into a local one and drop it.
        if (!v.IsMap())
            return Fail(error, path, "", std::string("expected an object, got ") + v.KindName());
        // Depths 0 to 63 pass, which makes 64 levels. The test comes before the children are read,
        // so it also bounds this function's recursion.
        if (depth >= kMaxObjectDepth) return Fail(error, path, "", TooDeep());
        // Looked up ahead of the loop because the copy replaces the whole node: the object's other
        // fields must come after it, wherever "template" stands in the file.
        if (const Value* t = v.Find("template")) {
            if (!t->IsString()) return Fail(error, path, "template", "expected a resource path");
            std::string inner;
            const Template* base = Resources::TryLoad(t->AsString(), inner);
            if (!base) return Fail(error, path, "template", inner);
            // The instanced hierarchy hangs below this object's ancestors: at depth 60 a template
            // 4 levels high fits exactly (64), one of 5 is refused.
            if (depth + Height(base->root()) > kMaxObjectDepth)
                return Fail(error, path, "template", TooDeep());
            // A copy, so the overrides below change this instance and leave the cached template as
            // it was.
            node = base->root();
            node.instanceRoot = true;
        }
        // Fields apply in the map's order, so "settings" reaches the components the node holds at
        // that moment.
        for (const auto& [key, value] : v.AsMap()) {
            if (key == "template") continue;
            if (key == "name") {
                if (!value.IsString()) return Fail(error, path, key, "expected a string");
                node.name = value.AsString();
            } else if (key == "tag") {
                if (!value.IsString()) return Fail(error, path, key, "expected a string");
                node.tag = value.AsString();
            } else if (key == "layer") {
                if (!value.IsInt() || value.AsInt() < 0 || value.AsInt() > 31) {
                    return Fail(error, path, key, "expected an integer 0..31");
                }
                node.layer = static_cast<int>(value.AsInt());
            } else if (key == "active") {
                if (!value.IsBool()) return Fail(error, path, key, "expected true or false");
                node.active = value.AsBool();
            } else if (key == "position" || key == "rotation" || key == "scale") {
                Vector3 out;
                if (!ReadVector(value, out))
                    return Fail(error, path, key, "expected a list of 3 numbers");
                (key == "position"   ? node.position
                 : key == "rotation" ? node.rotation
                                     : node.scale) = out;
            } else if (key == "components") {
                if (!value.IsList()) return Fail(error, path, key, "expected a list");
                // Inherited components count too, and the sum is tested before any is added: 10
                // inherited and 24991 listed make 25001, which is refused.
                if (node.components.size() + value.AsList().size() > kMaxComponents)
                    return Fail(error, path, key, TooMany(value, node.components, kMaxComponents));
                for (const auto& c : value.AsList()) {
                    const Value* type = c.Find("type");
                    if (!type || !type->IsString()) {
                        return Fail(error, path, key, "each component needs a \"type\" string");
                    }
                    ComponentBlueprint blueprint{type->AsString(), {}};
                    // The type is held apart; the remaining members become settings, whose names
                    // and values are not examined here.
                    for (const auto& [sk, sv] : c.AsMap()) {
                        if (sk != "type") blueprint.settings.emplace_back(sk, sv);
                    }
                    node.components.push_back(std::move(blueprint));
                }
            } else if (key == "settings") {
                // Overrides for the components of an instanced template: {"Type": {...}}.
                if (!value.IsMap()) return Fail(error, path, key, "expected an object");
                for (const auto& [type, overrides] : value.AsMap()) {
                    ComponentBlueprint* target = nullptr;
                    // The first component of the type is taken, so with two of the same type the
                    // overrides go to the earlier one.
                    for (auto& c : node.components) {
                        if (c.type == type) {
                            target = &c;
                            break;
                        }
                    }
                    if (!target)
                        return Fail(error, path, key, "the object has no component '" + type + "'");
                    if (!overrides.IsMap())
                        return Fail(error, path, key, "expected an object for '" + type + "'");
                    // Starts from the inherited settings, so those that are not overridden keep
                    // their values.
                    Value merged(target->settings);
                    for (const auto& [sk, sv] : overrides.AsMap())
                        merged.Set(sk, sv);
                    target->settings = merged.AsMap();
                }
            } else if (key == "children") {
                if (!value.IsList()) return Fail(error, path, key, "expected a list");
                if (node.children.size() + value.AsList().size() > kMaxChildren)
                    return Fail(error, path, key, TooMany(value, node.children, kMaxChildren));
                for (const auto& c : value.AsList()) {
                    TemplateNode child;
                    const Value* n = c.Find("name");
                    // The path serves error messages, as in "Level/Door"; a child without a usable
                    // name shows as "?".
                    std::string childPath = path + "/" + (n && n->IsString() ? n->AsString() : "?");
                    // The nested call has already written an error with the child's own path, so
                    // it is passed up unchanged.
                    if (!Read(c, childPath, child, error, depth + 1)) return false;
                    // Children are added after those the template brought; they do not replace
                    // ones of the same name.
                    node.children.push_back(std::move(child));
                }
            } else {
                return Fail(error, path, key, "unknown field");
            }
        }
        return true;
    }

private:
    // `inherited`: what the object already holds from its template.
    template <class T>
    static std::string TooMany(const Value& list, const std::vector<T>& inherited,
                               std::size_t limit) {
        return std::to_string(list.AsList().size() + inherited.size()) +
               " entries, more than the " + std::to_string(limit) +
               " one object may hold (instanced templates included)";
    }
    static std::string TooDeep() {
        return "objects are nested more than " + std::to_string(kMaxObjectDepth) +
               " levels deep (instanced templates included)";
    }
    static bool ReadVector(const Value& v, Vector3& out) {
        if (!v.IsList() || v.AsList().size() != 3) return false;
        float f[3];
        for (int i = 0; i < 3; ++i) {
            const Value& n = v.AsList()[i];
            // Tested before the cast, since converting a double beyond float's range is undefined:
            // 1e39 is refused.
            if (!n.IsNumber() || std::abs(n.AsNumber()) > std::numeric_limits<float>::max())
                return false;
            f[i] = static_cast<float>(v.AsList()[i].AsNumber());
        }
        out = {f[0], f[1], f[2]};
        return true;
    }
    bool Fail(std::string& error, const std::string& path, const std::string& field,
              const std::string& what) {
        // Gives, for example, "door.json: object 'Level/Door': field 'layer': expected an integer
        // 0..31". The false result lets callers fail in one return statement.
        error = _source + ": object '" + path + "'" +
                (field.empty() ? "" : ": field '" + field + "'") + ": " + what;
        return false;
    }
    std::string _source;
};

}  // namespace

// Assigns `out` only on success. Templates named in the text are loaded through TryLoad and stay
// cached even if this text is then refused.
bool Resources::Parse(std::string_view text, const std::string& source, Template& out,
                      std::string& error) {
    std::optional<Value> json = StrictJson::Read(text, source, error);
    if (!json) return false;
    const Value& root = *json;
    const Value* name = root.Find("name");
    TemplateNode node;
    NodeReader reader(source);
    if (!reader.Read(root, name && name->IsString() ? name->AsString() : "?", node, error)) {
        return false;
    }
    out = Template(source, std::move(node));
    return true;
}

const Template* Resources::Load(std::string_view path) {
    std::string error;
    const Template* t = TryLoad(path, error);
    if (!t) Log::Error(error);
    return t;
}

// A failed load is not remembered, so the next request for the path tries again. On success
// `error` is left untouched.
const Template* Resources::TryLoad(std::string_view path, std::string& error) {
    Registry& r = Reg();
    if (auto it = r.loaded.find(path); it != r.loaded.end()) return it->second.get();
    // If A instances B and B instances A, the second request for A arrives while the first is
    // still running and ends here instead of recursing forever.
    if (r.loading.count(path)) {
        error = "Resource '" + std::string(path) + "' contains itself";
        return nullptr;
    }
    if (!StaysInside(path)) {
        error = "Resource path '" + std::string(path) +
                "' steps out of its folder with '..'; resource paths name files inside the "
                "content folder";
        return nullptr;
    }
    if (r.loading.size() >= kMaxTemplateNesting) {
        error = "Resource '" + std::string(path) + "': templates instance templates more than " +
                std::to_string(kMaxTemplateNesting) + " deep";
        return nullptr;
    }
    // The path is in progress for exactly as long as this call runs, however it ends.
    struct InProgress {
        std::set<std::string, std::less<>>& loading;
        // Set iterators survive other insertions and removals, so this one still points at its
        // path after nested loads have come and gone.
        std::set<std::string, std::less<>>::iterator it;
        ~InProgress() { loading.erase(it); }
    } inProgress{r.loading, r.loading.emplace(path).first};

    auto t = std::make_unique<Template>();
    bool ok = false;
    // Names the origin in messages: the path for a template made in code, the file once one is
    // chosen.
    std::string source(path);
    try {
        // A registered function takes precedence over a file of the same path.
        if (auto code = r.code.find(path); code != r.code.end()) {
            *t = code->second();
            ok = true;
        } else {
            auto file = FileFor(path);
            source = file.string();
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                error =
                    "Resource '" + std::string(path) + "' not found (looked for " + source + ")";
            } else {
                std::stringstream text;
                text << in.rdbuf();
                ok = Parse(text.str(), source, *t, error);
            }
        }
        // Templates made in code do not pass through NodeReader, so their depth is first measured
        // here.
        if (ok && Height(t->root()) > kMaxObjectDepth) {
            error = source + ": objects are nested more than " + std::to_string(kMaxObjectDepth) +
                    " levels deep";
            ok = false;
        }
        if (ok) ok = Scene::Check(*t, error);
    } catch (const std::exception& e) {
        // Nothing the data says may end the program; what did not load is refused.
        error = source + ": " + e.what();
        ok = false;
    }
    if (!ok) return nullptr;
    // Moving the pointer does not move the template, and the address returned is the one later
    // requests get.
    return r.loaded.emplace(std::string(path), std::move(t)).first->second.get();
}

// Neither reads nor checks the file, so a path that exists may still fail to load.
bool Resources::Exists(std::string_view path) {
    Registry& r = Reg();
    if (r.loaded.count(path) || r.code.count(path)) return true;
    if (!StaysInside(path)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(FileFor(path), ec);
}

void Resources::Register(std::string path, Template t) {
    // The function hands out a copy of the stored template, so it can be called again after the
    // cached one is dropped.
    Register(std::move(path), [t = std::move(t)] { return t; });
}

void Resources::Register(std::string path, std::function<Template()> make) {
    Registry& r = Reg();
    // Without this the old template would go on being served. Templates already loaded that
    // instanced it keep their copies.
    if (auto it = r.loaded.find(path); it != r.loaded.end()) r.loaded.erase(it);
    r.code[std::move(path)] = std::move(make);
}

void Resources::SetContentDir(std::filesystem::path dir) {
    Reg().contentDir = std::move(dir);
    // What was read from the previous folder must not answer for the same paths in the new one.
    ClearCache();
}

std::filesystem::path Resources::ContentDir() {
    if (!Reg().contentDir.empty()) return Reg().contentDir;
    auto exe = ExecutableDir();
    // Tried in order, the first existing folder winning; the search runs again at each call while
    // no folder is set.
    for (auto candidate : {exe / "content", exe.parent_path() / "content",
                           exe.parent_path() / "share" / "ricochet" / "content"}) {
        std::error_code ec;
        if (std::filesystem::is_directory(candidate, ec)) return candidate;
    }
    // Returned even though it does not exist, so a failed load can still say where it looked.
    return exe / "content";
}

void Resources::ClearCache() {
    auto& loaded = Reg().loaded;
    for (auto it = loaded.begin(); it != loaded.end();) {
        // Templates registered in code stay, since they do not depend on the content folder. erase
        // returns the next element, which keeps the loop valid after a removal.
        it = Reg().code.count(it->first) ? std::next(it) : loaded.erase(it);
    }
}

}  // namespace Engine
