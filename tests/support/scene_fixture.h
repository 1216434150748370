#pragma once
// The scene fixture: a clean process state, a fresh scene, and a frame loop with an exact step.
//
//   class MyTest : public tidewood::test::SceneFixture {};
//   TEST_F(MyTest, SomethingHappensAfterOneSecond) {
//       auto& go = Make("Thing");
//       auto& thing = go.AddComponent<Thing>();
//       Step(4, 0.25f);
//       EXPECT_TRUE(thing.Happened());
//   }

#include "platform/core/class_state.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace tidewood::test
{

class SceneFixture : public ::testing::Test
{
protected:
    SceneFixture();
    ~SceneFixture() override;

    platform::Scene& GetScene() { return *_scene; }
    /// A live, active object at the root or under `parent`.
    platform::GameObject& Make(std::string name, platform::GameObject* parent = nullptr);
    /// Runs `frames` frames of `dt` seconds each.
    void Step(int frames = 1, float dt = DefaultDt);
    /// Replaces the scene with a fresh one (class-wide state reset, as a scene load does).
    void ResetScene();
    /// The pointer state for the next frames, in window pixels.
    void Pointer(bool down, float x, float y);

    platform::LogCapture Logs;
    static constexpr float DefaultDt = 0.125f;

private:
    std::unique_ptr<platform::Scene> _scene;
};

} // namespace tidewood::test
