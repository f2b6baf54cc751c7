#pragma once

#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/math/Vector3.h"

namespace Engine {

// One component of a template object: its registered type name and its settings, named
// by the component's fields ("_health": 3).
struct ComponentBlueprint {
    std::string type;
    Value::Map settings;
};

// One object of a template with its children.
struct TemplateNode {
    std::string name = "GameObject";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vector3 position;
    Vector3 rotation;  // Euler angles in degrees
    Vector3 scale = Vector3::one();
    std::vector<ComponentBlueprint> components;
    std::vector<TemplateNode> children;
    // The root of an instance of another template: references inside it are its own.
    bool instanceRoot = false;
};

// A blueprint of a hierarchy, instantiated by Scene::Instantiate. References from a
// setting to another object of the same template are paths from the root ("Gun/Muzzle";
// "." is the root itself). Inside an instance of another template a path is first looked
// up from that instance's root, as it was written in the template's own file, then from
// the outermost root; "/Path" always starts at the outermost root. References to other
// templates are resource paths.
class Template {
public:
    Template() = default;
    Template(std::string source, TemplateNode root)
        : _source(std::move(source)), _root(std::move(root)) {}

    // Where the template came from (a file, or the name it was registered under).
    const std::string& source() const { return _source; }
    const TemplateNode& root() const { return _root; }
    TemplateNode& root() { return _root; }

private:
    std::string _source;
    TemplateNode _root;
};

}  // namespace Engine
