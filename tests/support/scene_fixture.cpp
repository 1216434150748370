/*
 * Gives each test a fresh scene with class-wide state reset and console logging off, then restores
 * the console afterwards. Tests build objects, queue pointer input and tick frames through it.
 */
#include "support/scene_fixture.h"

#include "game/register.h"

namespace tidewood::test
{

SceneFixture::SceneFixture()
{
    platform::Log::SetConsole(false);
    // The game's scenes play with presentation and the save record listening, as in the app.
    game::ConnectGameplayListeners();
    ResetScene();
}

SceneFixture::~SceneFixture()
{
    _scene.reset();
    platform::ResetClassState();
    platform::Log::SetConsole(true);
}

platform::GameObject& SceneFixture::Make(std::string name, platform::GameObject* parent)
{
    return _scene->CreateObject(std::move(name), parent ? &parent->GetTransform() : nullptr);
}

void SceneFixture::Step(int frames, float dt)
{
    for (int i = 0; i < frames; ++i)
        _scene->Tick(dt);
}

void SceneFixture::ResetScene()
{
    // The old scene goes first, so anything its teardown leaves in class state is cleared before
    // the new scene exists.
    _scene.reset();
    platform::ResetClassState();
    _scene = std::make_unique<platform::Scene>();
}

void SceneFixture::Pointer(bool down, float x, float y)
{
    _scene->QueuePointer({down, {x, y}});
}

} // namespace tidewood::test
