/*
 * Checks material properties, the sky material, and how renderers and data files share or copy
 * materials. Renderers hold one Material in common until material() is read on one of them; from
 * then on that renderer has a private copy. Data files are parsed first, and material names are
 * looked up later, when the template is checked.
 */
#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/effects/EffectsTypes.h"
#include "engine/effects/Material.h"
#include "engine/effects/Materials.h"
#include "engine/effects/RenderSettings.h"
#include "engine/effects/Renderer.h"
#include "tests/support/EngineTest.h"

using namespace Engine;

namespace {

class MaterialUse : public TestSupport::EngineTest {
protected:
    Renderer& MakeRenderer(const std::string& name, std::shared_ptr<Material> material) {
        auto& r = scene().CreateGameObject(name).AddComponent<Renderer>();
        r.SetSharedMaterial(std::move(material));
        return r;
    }
};

}  // namespace

TEST_F(MaterialUse, NamedFloatAndColourProperties) {
    Material m("Gate");
    EXPECT_FALSE(m.HasProperty("_Level"));
    m.SetFloat("_Level", 0.06f);
    m.SetFloat("_Level", 0.12f);
    // The setter without a name writes the _Color property.
    m.SetColor(Color::red());
    EXPECT_TRUE(m.HasProperty("_Level"));
    EXPECT_TRUE(m.HasProperty("_Color"));
    EXPECT_FLOAT_EQ(0.12f, m.GetFloat("_Level"));
    EXPECT_EQ(Color::red(), m.GetColor("_Color"));
    EXPECT_EQ(Color::red(), m.color());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(MaterialUse, ReadingAMissingPropertyIsReported) {
    Material m("Dash");
    m.SetFloat("_Level", 1);
    // A missing property gives 0 or a clear colour and logs an error, so the caller carries on
    // with a neutral value.
    EXPECT_EQ(0, m.GetFloat("_DissolveAmount"));
    EXPECT_EQ(Color::clear(), m.color());
    EXPECT_EQ(0, m.GetFloat("_Color"));
    EXPECT_EQ((std::vector<std::string>{
                  "Material 'Dash' has no float property '_DissolveAmount'",
                  "Material 'Dash' has no colour property '_Color'",
                  "Material 'Dash' has no float property '_Color'",
              }),
              log.Texts(LogChannel::Error));
}

TEST_F(MaterialUse, ReadingMaterialGivesTheRendererItsOwnCopy) {
    auto shared = std::make_shared<Material>("Dash");
    shared->SetColor(Color::yellow());
    auto& first = MakeRenderer("Dash1", shared);
    auto& second = MakeRenderer("Dash2", shared);
    EXPECT_EQ(first.sharedMaterial(), second.sharedMaterial());

    // The first read makes the copy. Later reads return the same one, and sharedMaterial() then
    // gives it as well.
    std::shared_ptr<Material> own = first.material();
    EXPECT_NE(shared, own);
    EXPECT_EQ("Dash (Instance)", own->name());
    EXPECT_EQ(own, first.material());
    EXPECT_EQ(own, first.sharedMaterial());
    own->SetColor(Color::green());
    EXPECT_EQ(Color::yellow(), shared->color());
    EXPECT_EQ(Color::yellow(), second.sharedMaterial()->color());

    // Assigning a shared material drops the private copy. The variable own keeps the old copy
    // alive, so the new one cannot land at the same address and the comparison below is
    // meaningful.
    first.SetSharedMaterial(shared);
    EXPECT_NE(own, first.material());  // a fresh copy of the new shared material
    EXPECT_EQ(Color::yellow(), first.material()->color());
    EXPECT_EQ(nullptr, scene().CreateGameObject("Bare").AddComponent<Renderer>().material());
}

TEST_F(MaterialUse, TheSkyMaterialBelongsToTheWorld) {
    EXPECT_EQ(nullptr, RenderSettings::skybox());
    auto night = std::make_shared<Material>("Night");
    RenderSettings::SetSkybox(night);
    EXPECT_EQ(night, RenderSettings::skybox());
    {
        // The new World becomes the current one and starts without a sky. When the scope ends, the
        // first world's sky is seen again.
        World other;
        EXPECT_EQ(nullptr, RenderSettings::skybox());
    }
    EXPECT_EQ(night, RenderSettings::skybox());
}

TEST_F(MaterialUse, DataFilesNameSharedMaterialsOrDescribeTheirOwn) {
    RegisterEffectsTypes();
    auto dash = std::make_shared<Material>("Dash");
    Materials::Register("Test/Dash", dash);
    Template t;
    std::string error;
    ASSERT_TRUE(Resources::Parse(R"({"name": "Gate", "children": [
        {"name": "Dash", "components": [{"type": "Renderer", "sharedMaterial": "Test/Dash"}]},
        {"name": "Wall", "components": [{"type": "Renderer",
          "sharedMaterial": {"name": "Wall", "_Level": 0, "_Color": [1, 0, 0, 0.5]}}]}
      ]})",
                                 "Gate.json", t, error))
        << error;
    GameObject* a = scene().Instantiate(t);
    // Two instances tell sharing from copying: a named material is the same object in both, a
    // described one is made anew for each gate.
    GameObject* b = scene().Instantiate(t);
    ASSERT_TRUE(a && b);
    auto renderer = [](GameObject* gate, const char* child) {
        return gate->transform().Find(child)->gameObject().GetComponent<Renderer>();
    };
    EXPECT_EQ(dash, renderer(a, "Dash")->sharedMaterial());
    EXPECT_EQ(dash, renderer(b, "Dash")->sharedMaterial());
    auto wall = renderer(a, "Wall")->sharedMaterial();
    EXPECT_EQ("Wall", wall->name());
    EXPECT_EQ(0, wall->GetFloat("_Level"));
    EXPECT_EQ(Color(1, 0, 0, 0.5f), wall->color());
    EXPECT_NE(wall, renderer(b, "Wall")->sharedMaterial());

    // Parsing accepts an unregistered material name; the lookup in Scene::Check fails and reports
    // the source name passed here.
    ASSERT_TRUE(Resources::Parse(
        R"({"name": "X", "components": [{"type": "Renderer", "sharedMaterial": "Nope"}]})",
        "X.json", t, error));
    EXPECT_FALSE(Scene::Check(t, error));
    EXPECT_EQ(
        "X.json: object 'X': component 'Renderer': setting 'sharedMaterial': no material "
        "named 'Nope'",
        error);
}
