/*
 * Turns a template into live objects in two stages. Build creates the objects and components of
 * the hierarchy in a Staged and then applies the settings, so an error leaves the scene's object
 * list untouched. Commit moves the finished objects into the scene and wakes their components.
 * Both Instantiate overloads run the two stages and log a failed build, while Check stops after
 * Build. Settings that name other objects resolve through a BuildContext, with ScopedContext
 * adding the rules for nested template instances.
 */
#include <map>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

namespace Engine {

// A hierarchy built from a template but not yet part of the scene: its objects have their
// components and settings, and nothing has been woken.
struct Scene::Staged : BuildContext {
    std::vector<std::unique_ptr<GameObject>> objects;  // depth first, root first
    // Keys are paths below the root, without its name. When siblings share a name, emplace keeps
    // the first.
    std::map<std::string, GameObject*, std::less<>> byPath;

    GameObject* FindObject(std::string_view path) const override {
        if (path == "." || path.empty()) return objects.empty() ? nullptr : objects.front().get();
        auto it = byPath.find(path);
        return it == byPath.end() ? nullptr : it->second;
    }
    const Template* LoadTemplate(std::string_view resourcePath, std::string& error) const override {
        return Resources::TryLoad(resourcePath, error);
    }
};

namespace {

// The blueprint pointer leads into the source template and the component pointer into the staged
// objects, so both must outlive the list. The paths are copies because the strings in create end
// with each call.
struct PendingSettings {
    Component* component;
    const ComponentType* type;
    const ComponentBlueprint* blueprint;
    std::string objectPath;
    std::string scope;  // path of the template instance the component belongs to
};

// Resolves a component's references inside its own template instance first, then from
// the outermost root; "/path" goes to the outermost root directly.
struct ScopedContext : BuildContext {
    ScopedContext(const BuildContext& all, const std::string& scope) : _all(all), _scope(scope) {}

    // With scope "Turret", the path "Gun" tries "Turret/Gun" and then "Gun", while "/Gun" skips
    // the first try. Enclosing instances between the scope and the outermost root are not tried.
    GameObject* FindObject(std::string_view path) const override {
        if (!path.empty() && path.front() == '/') return _all.FindObject(path.substr(1));
        if (_scope.empty()) return _all.FindObject(path);
        // Inside an instance the root itself means the instance's root, not the outermost one.
        if (path.empty() || path == ".") return _all.FindObject(_scope);
        if (GameObject* inside = _all.FindObject(_scope + "/" + std::string(path))) return inside;
        return _all.FindObject(path);
    }
    const Template* LoadTemplate(std::string_view resourcePath, std::string& error) const override {
        return _all.LoadTemplate(resourcePath, error);
    }

private:
    const BuildContext& _all;
    const std::string& _scope;
};

}  // namespace

bool Scene::Build(const Template& source, Staged& staged, std::string& error) {
    std::vector<PendingSettings> pending;
    auto fail = [&](const std::string& objectPath, const std::string& rest) {
        error = source.source() + ": object '" + objectPath + "': " + rest;
        return false;
    };
    // Creates a node's object and components; settings are applied once every object of
    // the template exists, so that references can point anywhere in it.
    std::function<bool(const TemplateNode&, GameObject*, const std::string&, const std::string&,
                       const std::string&)>
        create = [&](const TemplateNode& node, GameObject* parent, const std::string& relPath,
                     const std::string& fullPath, const std::string& outerScope) {
            // The template's own root opens no scope even when instanceRoot is set; a nested
            // instance replaces the outer scope with its own path.
            const std::string& scope = parent && node.instanceRoot ? relPath : outerScope;
            staged.objects.push_back(std::make_unique<GameObject>(*this, node.name));
            // The reference survives the recursion below, since growing the vector moves the
            // pointers, not the objects.
            GameObject& o = *staged.objects.back();
            o._tag = node.tag;
            o._layer = node.layer;
            o._activeSelf = node.active;
            o._transform._localPosition = node.position;
            o._transform._localRotation = Quaternion::Euler(node.rotation);
            o._transform._localScale = node.scale;
            if (parent) {
                o._transform.AttachTo(parent->_transform);
                staged.byPath.emplace(relPath, &o);
            }
            for (const auto& blueprint : node.components) {
                const ComponentType* type = ComponentTypes::Find(blueprint.type);
                if (!type) return fail(fullPath, "unknown component type '" + blueprint.type + "'");
                auto c = type->create();
                c->_gameObject = &o;
                pending.push_back({c.get(), type, &blueprint, fullPath, scope});
                o._components.push_back(std::move(c));
            }
            for (const auto& child : node.children) {
                // Under a root named Player, Muzzle in Gun has the relative path "Gun/Muzzle" for
                // lookups and the full path "Player/Gun/Muzzle" for messages.
                std::string rel = relPath.empty() ? child.name : relPath + "/" + child.name;
                if (!create(child, &o, rel, fullPath + "/" + child.name, scope)) return false;
            }
            return true;
        };
    if (!create(source.root(), nullptr, "", source.root().name, "")) return false;
    for (const auto& p : pending) {
        ScopedContext context(staged, p.scope);
        for (const auto& [setting, value] : p.blueprint->settings) {
            const ComponentType::Apply* apply = p.type->FindSetting(setting);
            std::string where = "component '" + p.type->name + "': setting '" + setting + "': ";
            if (!apply) return fail(p.objectPath, where + "unknown setting");
            if (auto e = (*apply)(*p.component, value, context))
                return fail(p.objectPath, where + *e);
        }
        // The check sees all settings of its own component, but components later in the list may
        // not have theirs yet.
        if (p.type->check) {
            if (auto e = p.type->check(*p.component))
                return fail(p.objectPath, "component '" + p.type->name + "': " + *e);
        }
    }
    return true;
}

bool Scene::Check(const Template& source, std::string& error) {
    // Building needs a scene to attach the objects to; none of them ever joins it.
    World* world = World::CurrentOrNull();
    // Declared before staged so that it is destroyed after it: the staged objects were made with a
    // reference to this world's scene.
    std::unique_ptr<World> scratch;
    if (!world) {
        scratch = std::make_unique<World>();
        world = scratch.get();
    }
    Staged staged;
    return world->scene().Build(source, staged, error);
}

GameObject* Scene::Commit(Staged& staged, Transform* parent) {
    GameObject& root = *staged.objects.front();
    if (parent) root._transform.AttachTo(*parent);
    std::vector<Ref<GameObject>> order;
    for (auto& o : staged.objects) {
        Transform* p = o->_transform._parent;
        // Parents come before children in this list, so the parent's value is already final.
        o->_activeInHierarchy = o->_activeSelf && (!p || p->gameObject()._activeInHierarchy);
        // References, because staged.objects is left with null pointers and callbacks may destroy
        // objects before their turn.
        order.emplace_back(o.get());
        _objects.push_back(std::move(o));
    }
    // Wake in hierarchy order; a callback may deactivate or destroy what follows.
    for (auto& ref : order) {
        GameObject* o = ref.get();
        if (!o || o->_dead || !o->_activeInHierarchy) continue;
        for (size_t i = 0; i < o->_components.size() && o->_activeInHierarchy; ++i) {
            OnBecameActive(*o->_components[i]);
        }
    }
    return order.front().get();
}

GameObject* Scene::Instantiate(const Template& source, Vector3 position, Quaternion rotation,
                               Transform* parent) {
    Staged staged;
    std::string error;
    if (!Build(source, staged, error)) {
        Log::Error(error);
        return nullptr;
    }
    Transform& t = staged.objects.front()->_transform;
    // Commit attaches the root afterwards, so the world pose is turned into a local one here. With
    // a parent turned 90 degrees about an axis, a requested 90 about the same axis becomes no
    // local rotation.
    if (parent) {
        t._localPosition = parent->InverseTransformPoint(position);
        t._localRotation = (Quaternion::Inverse(parent->rotation()) * rotation).normalized();
    } else {
        t._localPosition = position;
        t._localRotation = rotation.normalized();
    }
    return Commit(staged, parent);
}

GameObject* Scene::Instantiate(const Template& source, Transform* parent) {
    Staged staged;
    std::string error;
    if (!Build(source, staged, error)) {
        Log::Error(error);
        return nullptr;
    }
    return Commit(staged, parent);
}

}  // namespace Engine
