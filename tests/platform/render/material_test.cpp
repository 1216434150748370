/*
 * Covers materials from property names up to files on disk. Names map to integer ids, a material
 * answers for an id with its own value or its shader's default, and a renderer either uses a
 * shared material or makes its own copy when asked for one to write to. The file tests write JSON
 * into temporary content and load it through the asset database or a scene. Errors there are
 * checked by the file, field and wording they report.
 */
#include "platform/assets/asset_database.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/register.h"
#include "support/scene_fixture.h"
#include "support/temp_content.h"

#include <gtest/gtest.h>

namespace
{
using namespace platform;

TEST(ShaderPropertyIds, AreStableForANameAndDistinctAcrossNames)
{
    // An id is found by name, and the built-in constants must agree with that lookup; otherwise a
    // value set by name could not be read by constant.
    const int saturation = Shader::PropertyToID("_Saturation");
    EXPECT_EQ(saturation, Shader::PropertyToID("_Saturation"));
    EXPECT_EQ(saturation, Shader::SaturationId);
    EXPECT_EQ(Shader::PropertyToID("_Alpha"), Shader::AlphaId);
    EXPECT_EQ(Shader::PropertyToID("_Tint"), Shader::TintId);
    EXPECT_EQ(Shader::PropertyToID("_Cutoff"), Shader::CutoffId);

    // An unknown name gets an id the first time it is asked for and keeps it. Zero is not handed
    // out here, and its name is empty.
    const int fresh = Shader::PropertyToID("_SomethingNew");
    EXPECT_NE(fresh, 0);
    EXPECT_EQ(fresh, Shader::PropertyToID("_SomethingNew"));
    EXPECT_NE(fresh, Shader::PropertyToID("_SomethingElse"));
    EXPECT_EQ(Shader::PropertyName(fresh), "_SomethingNew");
    EXPECT_EQ(Shader::PropertyName(0), "");
}

TEST(Materials, GiveTheShadersDefaultsUntilAPropertyIsSet)
{
    Material lit;
    EXPECT_EQ(lit.GetFloat(Shader::SaturationId), 1.0f);
    EXPECT_EQ(lit.GetFloat(Shader::AlphaId), 1.0f);
    EXPECT_EQ(lit.GetColor(Shader::TintId), glm::vec4(1.0f));
    EXPECT_TRUE(lit.HasProperty(Shader::SaturationId));
    // HasProperty goes by what the shader declares as well as by what was set: saturation is there
    // untouched, while the cutoff belongs to another shader.
    EXPECT_FALSE(lit.HasProperty(Shader::CutoffId));

    lit.SetFloat(Shader::SaturationId, 0.25f);
    // A name the shader does not declare is accepted and counts as a property from then on. Names
    // and ids reach the same value in both directions.
    lit.SetFloat("_Custom", 3.0f);
    EXPECT_EQ(lit.GetFloat("_Saturation"), 0.25f);
    EXPECT_EQ(lit.GetFloat("_Custom"), 3.0f);
    EXPECT_TRUE(lit.HasProperty(Shader::PropertyToID("_Custom")));

    // Defaults depend on the shader kind: this one starts with a cutoff of 0 and its centre in the
    // middle, at 0.5.
    Material transition(ShaderKind::ScreenTransition);
    EXPECT_EQ(transition.GetFloat(Shader::CutoffId), 0.0f);
    EXPECT_TRUE(transition.HasProperty(Shader::CutoffId));
    EXPECT_EQ(transition.GetTextureOffset(Shader::CenterId), glm::vec2(0.5f));
}

class MaterialInstanceTest : public tidewood::test::SceneFixture
{
};

TEST_F(MaterialInstanceTest, WritingThroughARendererGivesItItsOwnCopyAndLeavesTheSharedOne)
{
    Material shared;
    shared.SetFloat(Shader::SaturationId, 0.5f);
    auto& a = Make("A").AddComponent<MeshRenderer>();
    auto& b = Make("B").AddComponent<MeshRenderer>();
    a.Material = &shared;
    b.Material = &shared;

    EXPECT_FALSE(a.HasOwnMaterial());
    // GetMaterial is the call that makes the copy, so even fetching it without writing would
    // separate this renderer from the shared material.
    Material& own = a.GetMaterial();
    own.SetFloat(Shader::SaturationId, 0.0f);

    EXPECT_TRUE(a.HasOwnMaterial());
    EXPECT_EQ(&a.GetMaterial(), &own) << "the copy is made once";
    EXPECT_EQ(a.CurrentMaterial().GetFloat(Shader::SaturationId), 0.0f);
    EXPECT_EQ(shared.GetFloat(Shader::SaturationId), 0.5f);
    EXPECT_EQ(&a.SharedMaterial(), &shared);
    EXPECT_EQ(b.CurrentMaterial().GetFloat(Shader::SaturationId), 0.5f);
    // The other renderer gets a copy of its own too, not the one already made for the first.
    EXPECT_NE(&b.GetMaterial(), &own);
}

TEST_F(MaterialInstanceTest, ARendererWithoutAMaterialCopiesTheDefaultAndPointingElsewhereDropsTheCopy)
{
    auto& r = Make("R").AddComponent<MeshRenderer>();
    r.GetMaterial().SetColor(Shader::TintId, {1, 0, 0, 1});
    // The red tint must land in the renderer's copy. If it reached the default material, every
    // renderer without a material would turn red.
    EXPECT_EQ(Material::Default().GetColor(Shader::TintId), glm::vec4(1.0f));

    Material other(ShaderKind::Unlit);
    r.Material = &other;
    // Assigning another material is enough to drop the copy, with no call needed. The next
    // GetMaterial copies the new one, so the tint is white again and the red is gone.
    EXPECT_FALSE(r.HasOwnMaterial());
    EXPECT_EQ(r.CurrentMaterial().GetShader(), ShaderKind::Unlit);
    EXPECT_EQ(r.GetMaterial().GetColor(Shader::TintId), glm::vec4(1.0f));
}

class MaterialFileTest : public tidewood::test::SceneFixture
{
protected:
    // Scene files name component types as text, so the types must be in the global registry before
    // a scene is loaded. The fixture is constructed for each test, so the registration repeats
    // within one process.
    MaterialFileTest() { RegisterRenderComponents(ComponentRegistry::Global()); }
    tidewood::test::TempContent _content;
};

TEST_F(MaterialFileTest, AMaterialFileLoadsItsShaderAndPropertiesByName)
{
    _content.Write("materials/gate.material.json", R"({ "type": "Material", "Shader": "ProgressBar",
        "Floats": [ { "Name": "_Saturation", "Value": 0 }, { "Name": "_Glow", "Value": 2.5 } ],
        "Colors": [ { "Name": "_Tint", "Value": [1, 0.5, 0.25, 1] } ],
        "TextureOffsets": [ { "Name": "_MainTex", "Value": [0.2, 0] } ] })");
    const Material* m = nullptr;
    const LoadStatus status = _content.Database().Load("materials/gate.material.json", m);
    ASSERT_TRUE(status.Ok()) << status.Message();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetShader(), ShaderKind::ProgressBar);
    EXPECT_EQ(m->GetFloat(Shader::SaturationId), 0.0f);
    EXPECT_EQ(m->GetFloat("_Glow"), 2.5f);
    EXPECT_EQ(m->GetColor(Shader::TintId), glm::vec4(1, 0.5f, 0.25f, 1));
    // The offset is stored under the _MainTex name, and that is the entry MainTextureOffset reads.
    EXPECT_EQ(m->MainTextureOffset(), glm::vec2(0.2f, 0));
    EXPECT_EQ(m->GetFloat(Shader::AlphaId), 1.0f) << "unset properties keep the shader's default";
}

TEST_F(MaterialFileTest, ABadMaterialFileStopsTheLoadNamingTheFileAndField)
{
    // One unknown shader, one colour given as a float and one float given as a colour. The last
    // two files name no shader, so the Lit one applies, as the second message says.
    const struct
    {
        const char* Text;
        const char* Field;
        const char* Says;
    } cases[] = {
        {R"({ "type": "Material", "Shader": "Shiny" })", "Shader", "Shiny"},
        {R"({ "type": "Material", "Floats": [ { "Name": "_Tint", "Value": 1 } ] })", "Floats",
         "_Tint is a colour property of the Lit shader"},
        {R"({ "type": "Material", "Colors": [ { "Name": "_Alpha", "Value": [1, 1, 1, 1] } ] })", "Colors",
         "_Alpha is a float property"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Text);
        // Each case overwrites the same path, so the load must report the new text and not a
        // result kept from the case before.
        _content.Write("materials/bad.material.json", c.Text);
        const Material* m = nullptr;
        const LoadStatus status = _content.Database().Load("materials/bad.material.json", m);
        ASSERT_FALSE(status.Ok());
        EXPECT_EQ(status.Error().File, "materials/bad.material.json");
        // Searched for rather than compared, so the reported field may hold more than the bare
        // name.
        EXPECT_NE(status.Error().Field.find(c.Field), std::string::npos) << status.Message();
        EXPECT_NE(status.Message().find(c.Says), std::string::npos) << status.Message();
    }
}

TEST_F(MaterialFileTest, ARendererInASceneRefersToItsSharedMaterialByPath)
{
    // Both files have to be in place before LoadScene, which follows the path in the renderer's
    // Material field.
    _content.Write(
        "materials/wood.material.json",
        R"({ "type": "Material", "Colors": [ { "Name": "_Color", "Value": [0.8, 0.6, 0.4, 1] } ] })");
    _content.Write("main.scene.json", R"({ "objects": [ { "name": "Log", "components": [
        { "type": "MeshRenderer", "Shape": "Cylinder", "Size": [0.3, 1, 0.3], "Material": "materials/wood.material.json",
          "CastShadow": true } ] } ] })");
    const LoadStatus status = _content.LoadScene(GetScene());
    ASSERT_TRUE(status.Ok()) << status.Message();
    auto* r = GetScene().Find("/Log")->GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Shape, PrimitiveShape::Cylinder);
    EXPECT_TRUE(r->CastShadow);
    EXPECT_EQ(r->SharedMaterial().Color(), glm::vec4(0.8f, 0.6f, 0.4f, 1));
}

} // namespace
