/*
 * Checks that JSON object hierarchies load as templates, that instances get their settings and
 * references, and that bad files are refused with a single error. The fixture registers two
 * component types and points Resources at a temporary content folder; a test writes files there,
 * loads them by a path without extension ("Levels/X" for levels/X.json), then instantiates the
 * template or reads the error log. The content folder is set through a static call and lasts
 * beyond one test, so it is reset afterwards.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "tests/support/EngineTest.h"

using namespace Engine;

namespace {

class Gun : public Component {
public:
    float _fireRate = 1;
    Transform* _muzzle = nullptr;
    std::vector<Vector3> _path;
    const Template* _bulletTemplate = nullptr;
    // Recorded inside Awake, because a look at _muzzle after Instantiate could not tell whether it
    // was set before or after Awake ran.
    bool awakeSawMuzzle = false;
    void Awake() override { awakeSawMuzzle = _muzzle != nullptr; }
};

class Health : public Component {
public:
    // An instance whose file gives no _health keeps this 1, which the override test relies on.
    int _health = 1;
    Color _tint;
    Gun* _gun = nullptr;
};

class Templates : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        // The strings are the names data files use for the type and its settings. A member left
        // out here cannot be set from JSON: the name is then an unknown setting and the file is
        // refused.
        ComponentTypes::Register<Gun>("Gun")
            .Field("_fireRate", &Gun::_fireRate)
            .Field("_muzzle", &Gun::_muzzle)
            .Field("_path", &Gun::_path)
            .Field("_bulletTemplate", &Gun::_bulletTemplate);
        ComponentTypes::Register<Health>("Health")
            .Field("_health", &Health::_health)
            .Field("_tint", &Health::_tint)
            .Field("_gun", &Health::_gun);
        // An output stream does not create folders, so both must exist before the first Write.
        std::filesystem::create_directories(dataDir.path() / "levels");
        std::filesystem::create_directories(dataDir.path() / "prefabs");
        Resources::SetContentDir(dataDir.path());
        Write("prefabs/Bullet.json", R"({"name": "Bullet", "tag": "Bullet"})");
    }
    void TearDown() override { Resources::SetContentDir({}); }

    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // a Load reads it. Writing the same name again replaces the old text.
    void Write(const std::string& file, const std::string& text) {
        std::ofstream(dataDir.path() / file) << text;
    }
};

// Reference paths start at the file's root object, not at the object that holds the component: the
// Gun sits on Turret, yet names its muzzle "Turret/Muzzle". A reference to a component type, such
// as _gun, names the object that carries it.
const char* kTank = R"({
  "name": "Tank",
  "position": [1, 0, 0],
  "components": [
    {"type": "Health", "_health": 3, "_tint": "#FF000080", "_gun": "Turret"}
  ],
  "children": [
    {"name": "Turret", "rotation": [0, 90, 0],
     "components": [{"type": "Gun", "_fireRate": 2.5, "_muzzle": "Turret/Muzzle",
                     "_path": [[0, 0, 0], [1, 2, 3]], "_bulletTemplate": "Prefabs/Bullet"}],
     "children": [{"name": "Muzzle", "position": [0, 0, 2]}]}
  ]
})";

}  // namespace

TEST_F(Templates, DataFileInstantiatesWithSettingsAndReferences) {
    Write("levels/Level_Tank.json", kTank);
    const Template* t = Resources::Load("Levels/Level_Tank");
    // On failure this prints the last log line as the reason. The empty check is needed because
    // back() on an empty list is undefined.
    ASSERT_NE(nullptr, t) << (log.Lines().empty() ? "" : log.Lines().back().text);
    GameObject* tank = scene().Instantiate(*t, {0, 0, 5}, Quaternion::identity());
    ASSERT_NE(nullptr, tank);
    auto* health = tank->GetComponent<Health>();
    auto* gun = tank->GetComponentInChildren<Gun>();
    ASSERT_TRUE(health && gun);
    EXPECT_EQ(3, health->_health);
    // The fourth pair of hex digits is alpha: 80 hex is 128, out of 255.
    EXPECT_TRUE(Color(1, 0, 0, 128 / 255.0f) == health->_tint);
    EXPECT_EQ(gun, health->_gun);
    EXPECT_FLOAT_EQ(2.5f, gun->_fireRate);
    ASSERT_NE(nullptr, gun->_muzzle);
    EXPECT_EQ("Muzzle", gun->_muzzle->gameObject().name());
    EXPECT_TRUE(gun->awakeSawMuzzle) << "settings are applied before Awake";
    EXPECT_EQ(2u, gun->_path.size());
    ASSERT_NE(nullptr, gun->_bulletTemplate);
    EXPECT_EQ("Bullet", gun->_bulletTemplate->root().name);
    // The instance's pose is the one asked for; the turret's rotation turns the muzzle.
    Vector3 muzzle = gun->_muzzle->position();
    // The muzzle lies 2 along the turret's z, which the 90 degree turn about y points along x: (0,
    // 0, 5) + (2, 0, 0) = (2, 0, 5). Had the file's own x of 1 been added to the pose, x would be
    // 3.
    EXPECT_NEAR(2, muzzle.x, 1e-4f);
    EXPECT_NEAR(5, muzzle.z, 1e-4f);
    // Each instantiation is a fresh hierarchy.
    GameObject* second = scene().Instantiate(*t);
    ASSERT_NE(nullptr, second);
    // The reference must lead to the second tank's own gun, not the first one's. With no pose
    // given, the root keeps the file's position, x = 1.
    EXPECT_NE(second->GetComponent<Health>()->_gun, gun);
    EXPECT_NEAR(1, second->transform().position().x, 1e-5f);
}

TEST_F(Templates, InstancedTemplatesTakeOverrides) {
    Write("prefabs/Enemy.json", R"({"name": "Enemy", "components": [{"type": "Health"}]})");
    // "settings" is keyed by component type, then by field, and changes a component the template
    // already has. Weak uses the same template without settings, so its 1 shows that Strong's 5
    // did not leak into the shared data.
    Write("levels/Level_Two.json", R"({"name": "Two", "children": [
        {"template": "Prefabs/Enemy", "name": "Strong", "position": [0, 0, 4],
         "settings": {"Health": {"_health": 5}}},
        {"template": "Prefabs/Enemy", "name": "Weak"}]})");
    const Template* t = Resources::Load("Levels/Level_Two");
    ASSERT_NE(nullptr, t);
    GameObject* level = scene().Instantiate(*t);
    ASSERT_NE(nullptr, level);
    EXPECT_EQ(5, level->transform().Find("Strong")->gameObject().GetComponent<Health>()->_health);
    EXPECT_EQ(1, level->transform().Find("Weak")->gameObject().GetComponent<Health>()->_health);
}

TEST_F(Templates, ReferencesInsideAnInstanceStayInsideIt) {
    Write("prefabs/Turret.json", R"({"name": "Turret", "components": [
        {"type": "Gun", "_muzzle": "Muzzle"}],
        "children": [{"name": "Muzzle"}]})");
    // "Muzzle" inside Turret.json is looked up within each instance, so Left and Right get their
    // own. "." is the object itself, and Boss, which belongs to the level file, finds "Left" from
    // the level's root.
    Write("levels/Level_Pair.json", R"({"name": "Pair", "children": [
        {"template": "Prefabs/Turret", "name": "Left"},
        {"template": "Prefabs/Turret", "name": "Right",
         "components": [{"type": "Health", "_gun": "."}]},
        {"name": "Boss", "components": [{"type": "Health", "_gun": "Left"}]},
        {"name": "Tower", "children": [{"template": "Prefabs/Turret", "name": "Top",
         "settings": {"Gun": {"_muzzle": "/Boss"}}}]}]})");
    const Template* t = Resources::Load("Levels/Level_Pair");
    ASSERT_NE(nullptr, t) << (log.Lines().empty() ? "" : log.Lines().back().text);
    GameObject* level = scene().Instantiate(*t);
    ASSERT_NE(nullptr, level);
    auto gunOf = [&](std::string_view path) {
        return level->transform().Find(path)->gameObject().GetComponent<Gun>();
    };
    EXPECT_EQ(level->transform().Find("Left/Muzzle"), gunOf("Left")->_muzzle);
    EXPECT_EQ(level->transform().Find("Right/Muzzle"), gunOf("Right")->_muzzle);
    EXPECT_EQ(gunOf("Right"),
              level->transform().Find("Right")->gameObject().GetComponent<Health>()->_gun);
    EXPECT_EQ(gunOf("Left"),
              level->transform().Find("Boss")->gameObject().GetComponent<Health>()->_gun);
    // The leading slash starts at the level's root, so a setting on an instance can reach outside
    // it.
    EXPECT_EQ(level->transform().Find("Boss"), gunOf("Tower/Top")->_muzzle);
}

TEST_F(Templates, BrokenDataFilesAreRefusedWithOneClearMessage) {
    struct Case {
        const char* text;
        const char* expected;  // part of the message after the file name
    };
    const Case cases[] = {
        {R"({"name": "L", "components": [{"type": "Nope"}]})",
         "object 'L': unknown component type 'Nope'"},
        {R"({"name": "L", "children": [{"name": "E", "components": [{"type": "Health", "_hp": 1}]}]})",
         "object 'L/E': component 'Health': setting '_hp': unknown setting"},
        {R"({"name": "L", "components": [{"type": "Health", "_health": "three"}]})",
         "object 'L': component 'Health': setting '_health': expected an integer, got string"},
        {R"({"name": "L", "components": [{"type": "Gun", "_muzzle": "Missing"}]})",
         "object 'L': component 'Gun': setting '_muzzle': no object at path 'Missing'"},
        {R"({"name": "L", "components": [{"type": "Gun", "_bulletTemplate": "Prefabs/None"}]})",
         "setting '_bulletTemplate': cannot load template 'Prefabs/None': Resource "
         "'Prefabs/None' not found"},
        {R"({"name": "L", "components": [{"type": "Health", "_gun": "."}]})",
         "setting '_gun': object '.' has no component of the needed type"},
        {R"({"name": "L", "positon": [0, 0, 0]})", "object 'L': field 'positon': unknown field"},
        {R"({"name": "L", "components": [{"type": "Health", "_health": 3}, ]})",
         ".json:1:64: syntax error while parsing value"},
    };
    int i = 0;
    for (const auto& c : cases) {
        // A new name for each case (Bad0, Bad1, ...) keeps an earlier load from answering for this
        // one.
        std::string name = "Bad" + std::to_string(i++);
        Write("levels/" + name + ".json", c.text);
        log.Clear();
        size_t before = scene().ObjectCount();
        EXPECT_EQ(nullptr, Resources::Load("Levels/" + name)) << c.text;
        EXPECT_EQ(before, scene().ObjectCount());
        auto errors = log.Texts(LogChannel::Error);
        ASSERT_EQ(1u, errors.size()) << c.text;
        EXPECT_NE(std::string::npos, errors[0].find(name + ".json:")) << errors[0];
        EXPECT_NE(std::string::npos, errors[0].find(c.expected)) << errors[0];
    }
}

// Files no author would write, as a damaged or hostile copy may hold them: each is refused
// with one message naming the file, without crashing, and the loader stays usable.
TEST_F(Templates, HostileDataFilesAreRefusedWithOneMessage) {
    // Built with loops, so the depth costs the test itself no stack. Depth 2 gives n, n and leaf:
    // one object more than the depth.
    const auto nestedChildren = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += R"({"name": "n", "children": [)";
        text += R"({"name": "leaf"})";
        for (int i = 0; i < depth; ++i)
            text += "]}";
        return text;
    };
    // `count` copies of `item`, comma-separated.
    const auto repeated = [](const std::string& item, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += (i ? ", " : "") + item;
        return text;
    };
    const std::string health = R"({"type": "Health"})";
    const std::string child = R"({"name": "c"})";
    const auto withComponents = [&](int count) {
        return R"({"name": "Many", "components": [)" + repeated(health, count) + "]}";
    };
    const auto withChildren = [&](int count) {
        return R"({"name": "Many", "children": [)" + repeated(child, count) + "]}";
    };
    // Within the limit of 25,000 by itself; 5,001 more on the instancing object make the 25,001
    // expected below.
    Write("prefabs/Wide.json", withComponents(20'000));
    // Prefabs/Chain0 instances Chain1, which instances Chain2, ... up to Chain19.
    for (int i = 0; i < 20; ++i) {
        // Chain19 instances nothing and ends the chain. Entered at Chain0 it is 20 templates long,
        // over the limit of 16; entered at Chain10 it is 10 and loads.
        Write("prefabs/Chain" + std::to_string(i) + ".json",
              i == 19 ? std::string(R"({"name": "End"})")
                      : R"({"name": "C", "children": [{"template": "Prefabs/Chain)" +
                            std::to_string(i + 1) + R"("}]})");
    }
    // The texts can run past 100,000 characters, so failures print the short description instead.
    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    };
    // Sizes are picked so that one particular limit answers. A child level nests an object and an
    // array, so depth 100 makes about 200 JSON levels: under the 512 of the parser, over the 64
    // for objects. 1e400 does not fit a double and fails while parsing, with a position; 1e300
    // parses, but does not fit the float it is meant for, so the field check refuses it.
    const Case cases[] = {
        {"children nested far deeper than any stack", nestedChildren(20'000),
         "objects and arrays are nested more than 512 levels deep"},
        {"children nested deeper than the object limit", nestedChildren(100),
         "objects are nested more than 64 levels deep"},
        {"a setting nested far deeper than any stack",
         R"({"name": "L", "components": [{"type": "Health", "_tint": )" +
             std::string(100'000, '[') + std::string(100'000, ']') + "}]}",
         "objects and arrays are nested more than 512 levels deep"},
        {"a number beyond a double", R"({"name": "L", "position": [1e400, 0, 0]})",
         ":1:32: number overflow parsing '1e400'"},
        {"a number beyond a float", R"({"name": "L", "position": [1e300, 0, 0]})",
         "field 'position': expected a list of 3 numbers"},
        {"a float setting beyond a float",
         R"({"name": "L", "components": [{"type": "Gun", "_fireRate": -1e300}]})",
         "setting '_fireRate': expected a number within a float's range"},
        {"templates instancing templates too deep",
         R"({"name": "L", "children": [{"template": "Prefabs/Chain0"}]})",
         "templates instance templates more than 16 deep"},
        {"a template path out of its folder",
         R"({"name": "L", "children": [{"template": "Levels/../Prefabs/Bullet"}]})",
         "Resource path 'Levels/../Prefabs/Bullet' steps out of its folder"},
        {"components past the limit on one object", withComponents(100'000),
         "object 'Many': field 'components': 100000 entries, more than the 25000 one object "
         "may hold"},
        {"components just past the limit", withComponents(25'001),
         "object 'Many': field 'components': 25001 entries, more than the 25000"},
        {"an instanced template's components count with the object's own",
         R"({"name": "L", "children": [{"name": "W", "template": "Prefabs/Wide", "components": [)" +
             repeated(health, 5'001) + "]}]}",
         "object 'L/W': field 'components': 25001 entries, more than the 25000"},
        {"children past the limit on one object", withChildren(100'000),
         "object 'Many': field 'children': 100000 entries, more than the 25000 one object may "
         "hold"},
    };
    for (const auto& c : cases) {
        Write("levels/Hostile.json", c.text);
        // All rounds share one path, and the round before left its mended file loaded under it.
        // Without this, Load could return that template and never read the new text.
        Resources::ClearCache();
        log.Clear();
        const size_t before = scene().ObjectCount();
        EXPECT_EQ(nullptr, Resources::Load("Levels/Hostile")) << c.what;
        EXPECT_EQ(before, scene().ObjectCount()) << c.what;
        const auto errors = log.Texts(LogChannel::Error);
        ASSERT_EQ(1u, errors.size()) << c.what;
        // The file asked for is named first, even when the trouble only shows through templates it
        // instances, as with the chain.
        EXPECT_TRUE(errors[0].starts_with((dataDir.path() / "levels/Hostile.json").string()))
            << c.what << ": " << errors[0];
        EXPECT_NE(std::string::npos, errors[0].find(c.expected)) << c.what << ": " << errors[0];

        // The mended file loads: the refusal left nothing behind in the loader.
        Write("levels/Hostile.json", R"({"name": "L", "position": [1, 0, 0]})");
        // The cache is not cleared after the refusal, so this also shows that a failed load is not
        // remembered for the path.
        EXPECT_NE(nullptr, Resources::Load("Levels/Hostile")) << c.what;
    }
    // A chain within the limit loads, and so does an object holding as much as it may.
    EXPECT_NE(nullptr, Resources::Load("Prefabs/Chain10"));
    // Components and children are counted separately: 25,000 of each is accepted on one object,
    // where 25,001 components were refused above.
    Write("levels/Full.json", R"({"name": "L", "components": [)" + repeated(health, 25'000) +
                                  R"(], "children": [)" + repeated(child, 25'000) + "]}");
    EXPECT_NE(nullptr, Resources::Load("Levels/Full"));
}

TEST_F(Templates, CodeTemplatesAndMissingResources) {
    TemplateNode node;
    node.name = "Coded";
    node.components.push_back({"Health", {{"_health", Value(7)}}});
    // No Coded.json is written, so the load below can only be answered by this registration.
    Resources::Register("Prefabs/Coded", Template("code:Prefabs/Coded", node));
    const Template* t = Resources::Load("Prefabs/Coded");
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(7, scene().Instantiate(*t)->GetComponent<Health>()->_health);
    EXPECT_FALSE(Resources::Exists("Prefabs/Nothing"));
    EXPECT_EQ(nullptr, Resources::Load("Prefabs/Nothing"));
    EXPECT_TRUE(log.Contains(LogChannel::Error, "Resource 'Prefabs/Nothing' not found"));
}
