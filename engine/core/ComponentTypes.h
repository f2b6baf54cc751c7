#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Value.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

class Template;

// What a setting may refer to while a template is built: objects of the same template by
// path, and other templates by resource path.
class BuildContext {
public:
    virtual ~BuildContext() = default;
    virtual GameObject* FindObject(std::string_view path) const = 0;
    // Null with `error` set when the template is missing or broken.
    virtual const Template* LoadTemplate(std::string_view resourcePath,
                                         std::string& error) const = 0;
};

// How a field of a given C++ type reads from a setting value. Read returns an error text
// ("expected a number, got string") or nothing.
template <class F, class Enable = void>
struct SettingReader;

using SettingError = std::optional<std::string>;
SettingError ExpectedKind(const char* expected, const Value& got);

template <>
struct SettingReader<bool> {
    static SettingError Read(const Value& v, const BuildContext&, bool& out);
};
template <>
struct SettingReader<int> {
    static SettingError Read(const Value& v, const BuildContext&, int& out);
};
template <>
struct SettingReader<int64_t> {
    static SettingError Read(const Value& v, const BuildContext&, int64_t& out);
};
template <>
struct SettingReader<float> {
    static SettingError Read(const Value& v, const BuildContext&, float& out);
};
template <>
struct SettingReader<double> {
    static SettingError Read(const Value& v, const BuildContext&, double& out);
};
template <>
struct SettingReader<std::string> {
    static SettingError Read(const Value& v, const BuildContext&, std::string& out);
};
template <>
struct SettingReader<Vector2> {
    static SettingError Read(const Value& v, const BuildContext&, Vector2& out);
};
template <>
struct SettingReader<Vector3> {
    static SettingError Read(const Value& v, const BuildContext&, Vector3& out);
};
// Euler angles in degrees, [x, y, z].
template <>
struct SettingReader<Quaternion> {
    static SettingError Read(const Value& v, const BuildContext&, Quaternion& out);
};
// [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct SettingReader<Color> {
    static SettingError Read(const Value& v, const BuildContext&, Color& out);
};
// Any value as it stands.
template <>
struct SettingReader<Value> {
    static SettingError Read(const Value& v, const BuildContext&, Value& out);
};
// An enum as its integer value.
template <class E>
struct SettingReader<E, std::enable_if_t<std::is_enum_v<E>>> {
    static SettingError Read(const Value& v, const BuildContext& ctx, E& out) {
        int i = 0;
        if (auto e = SettingReader<int>::Read(v, ctx, i)) return e;
        out = static_cast<E>(i);
        return std::nullopt;
    }
};
// An object of the same template, by path; null for a null value.
template <>
struct SettingReader<GameObject*> {
    static SettingError Read(const Value& v, const BuildContext& ctx, GameObject*& out);
};
template <>
struct SettingReader<Transform*> {
    static SettingError Read(const Value& v, const BuildContext& ctx, Transform*& out);
};
// A component on an object of the same template, by the object's path.
template <class C>
struct SettingReader<C*, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static SettingError Read(const Value& v, const BuildContext& ctx, C*& out) {
        GameObject* o = nullptr;
        if (auto e = SettingReader<GameObject*>::Read(v, ctx, o)) return e;
        out = o ? o->GetComponent<C>() : nullptr;
        if (o && !out) return "object '" + v.AsString() + "' has no component of the needed type";
        return std::nullopt;
    }
};
// Another template, by resource path.
template <>
struct SettingReader<const Template*> {
    static SettingError Read(const Value& v, const BuildContext& ctx, const Template*& out);
};
template <class T>
struct SettingReader<std::vector<T>> {
    static SettingError Read(const Value& v, const BuildContext& ctx, std::vector<T>& out) {
        if (!v.IsList()) return ExpectedKind("a list", v);
        out.clear();
        for (size_t i = 0; i < v.AsList().size(); ++i) {
            T item{};
            if (auto e = SettingReader<T>::Read(v.AsList()[i], ctx, item)) {
                return "item " + std::to_string(i) + ": " + *e;
            }
            out.push_back(std::move(item));
        }
        return std::nullopt;
    }
};

// A registered component type: a name for data files, a factory and its settings.
struct ComponentType {
    using Apply = std::function<SettingError(Component&, const Value&, const BuildContext&)>;
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<std::pair<std::string, Apply>> settings;
    // Checks the component once all its settings are applied (settings that must agree
    // with each other); null when there is nothing to check.
    std::function<SettingError(const Component&)> check;

    const Apply* FindSetting(std::string_view setting) const;
};

template <class T>
class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(ComponentType& type) : _type(type) {}

    // The same type seen as one of its base classes, for the settings a base class adds
    // for all of its kinds (a collider's center, a graphic's color).
    template <class Base>
    ComponentTypeBuilder<Base> AsBase() const {
        static_assert(std::is_base_of_v<Base, T>);
        return ComponentTypeBuilder<Base>(_type);
    }

    // A setting that writes a field of the component.
    template <class F>
    ComponentTypeBuilder& Field(std::string name, F T::*member) {
        _type.settings.emplace_back(
            std::move(name), [member](Component& c, const Value& v, const BuildContext& ctx) {
                return SettingReader<F>::Read(v, ctx, static_cast<T&>(c).*member);
            });
        return *this;
    }
    // A setting written through one of the component's setters: Setter("color", &Image::SetColor).
    template <class Owner, class Arg>
    ComponentTypeBuilder& Setter(std::string name, void (Owner::*setter)(Arg)) {
        static_assert(std::is_base_of_v<Owner, T>);
        _type.settings.emplace_back(
            std::move(name), [setter](Component& c, const Value& v, const BuildContext& ctx) {
                std::decay_t<Arg> value{};
                if (auto e = SettingReader<std::decay_t<Arg>>::Read(v, ctx, value)) return e;
                (static_cast<T&>(c).*setter)(std::move(value));
                return SettingError();
            });
        return *this;
    }
    // A setting read through a function of the component's own.
    ComponentTypeBuilder& Custom(
        std::string name, std::function<SettingError(T&, const Value&, const BuildContext&)> f) {
        _type.settings.emplace_back(
            std::move(name),
            [f = std::move(f)](Component& c, const Value& v, const BuildContext& ctx) {
                return f(static_cast<T&>(c), v, ctx);
            });
        return *this;
    }

    // A check of the whole component, run at load once its settings are applied.
    ComponentTypeBuilder& Check(std::function<SettingError(const T&)> f) {
        _type.check = [f = std::move(f)](const Component& c) {
            return f(static_cast<const T&>(c));
        };
        return *this;
    }

private:
    ComponentType& _type;
};

// The process-wide registry of component types that templates may name.
class ComponentTypes {
public:
    // Registers (or re-registers, replacing) a type. Settings are added on the builder.
    template <class T>
    static ComponentTypeBuilder<T> Register(std::string name) {
        ComponentType& t = Add(std::move(name), [] { return std::make_unique<T>(); });
        return ComponentTypeBuilder<T>(t);
    }
    static const ComponentType* Find(std::string_view name);

private:
    static ComponentType& Add(std::string name, std::function<std::unique_ptr<Component>()> create);
};

// Registers T under `name` with the settings T adds itself. Every component with settings
// declares, in its class,
//     static void RegisterSettings(Engine::ComponentTypeBuilder<T> type);
// and defines it in its own .cpp beside the class, so that the settings it keeps private
// stay private. A component without settings registers with ComponentTypes::Register<T>.
// Each folder's one registration function (RegisterPhysicsTypes, RegisterCombatTypes, ...)
// lists its components with this call.
template <class T>
void RegisterComponent(std::string name) {
    T::RegisterSettings(ComponentTypes::Register<T>(std::move(name)));
}

// The same under the name T declares beside itself, so the name is written once:
//     static constexpr const char* TypeName = "T";
template <class T>
void RegisterComponent() {
    RegisterComponent<T>(std::string(T::TypeName));
}

}  // namespace Engine
