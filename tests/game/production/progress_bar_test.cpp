/*
 * Checks that a progress bar shows its value by shifting its texture along x by half that value,
 * so 0.4 gives an offset of 0.2.
 */
#include "game/production/progress_bar.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "support/scene_fixture.h"

#include <gtest/gtest.h>

namespace
{
using game::ProgressBar;

class ProgressBarTest : public tidewood::test::SceneFixture
{
};

TEST_F(ProgressBarTest, TheFillSlidesTheBarsOwnTextureByHalfItsValue)
{
    const platform::Material shared;
    platform::GameObject& object = Make("Bar");
    auto& renderer = object.AddComponent<platform::MeshRenderer>();
    renderer.SetSharedMaterial(&shared);
    auto& bar = object.AddComponent<ProgressBar>();
    bar.RendererInstance = &renderer;

    bar.SetValue(0.4f);
    EXPECT_EQ(bar.Value(), 0.4f);
    EXPECT_EQ(renderer.CurrentMaterial().MainTextureOffset(), glm::vec2(0.2f, 0.0f));
    bar.SetValue(1.0f);
    EXPECT_EQ(renderer.CurrentMaterial().MainTextureOffset(), glm::vec2(0.5f, 0.0f));
    // Other renderers may use the same material, so the bar has to write to one of its own and
    // leave the shared offset at zero.
    EXPECT_TRUE(renderer.HasOwnMaterial());
    EXPECT_EQ(shared.MainTextureOffset(), glm::vec2(0.0f));
}

} // namespace
