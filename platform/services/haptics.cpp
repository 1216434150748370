#include "platform/services/haptics.h"

#include <SDL.h>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

namespace platform
{
namespace
{
struct Rumble
{
    Uint16 Low;
    Uint16 High;
    Uint32 Milliseconds;
};

Rumble RumbleOf(HapticKind kind)
{
    switch (kind)
    {
    case HapticKind::Selection:
        return {0x2000, 0x4000, 20};
    case HapticKind::LightImpact:
        return {0x3000, 0x6000, 30};
    case HapticKind::HeavyImpact:
        return {0xC000, 0xFFFF, 80};
    case HapticKind::Failure:
        return {0xFFFF, 0x8000, 160};
    }
    // Reached only by a value outside the enum; zero strength means no vibration.
    return {0, 0, 0};
}

// Rumble on every plugged-in controller. Each is opened once and kept while it stays attached;
// without SDL's controller subsystem (headless runs, tests) there are none and nothing happens.
void ControllerRumble(HapticKind kind)
{
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0)
        return;
    static std::vector<SDL_GameController*> open;
    std::erase_if(open,
                  [](SDL_GameController* c)
                  {
                      if (SDL_GameControllerGetAttached(c))
                          return false;
                      // The handle must be closed before its entry is erased, since the list holds
                      // the only pointer kept here.
                      SDL_GameControllerClose(c);
                      return true;
                  });
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
    {
        if (!SDL_IsGameController(i))
            continue;
        // Device indices shift as controllers come and go, so the lookup uses the instance id. It
        // gives null until the device is open, which keeps a controller from being listed twice.
        SDL_GameController* c = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
        if (!c && (c = SDL_GameControllerOpen(i)) != nullptr)
            open.push_back(c);
    }
    const Rumble r = RumbleOf(kind);
    for (SDL_GameController* c : open)
        SDL_GameControllerRumble(c, r.Low, r.High, r.Milliseconds);
}

Haptics::Player& CurrentPlayer()
{
    static Haptics::Player player;
    return player;
}
} // namespace

void Haptics::Play(HapticKind kind)
{
    if (CurrentPlayer())
        CurrentPlayer()(kind);
    else
    {
#ifdef __EMSCRIPTEN__
        // A phone's browser buzzes through navigator.vibrate (Android's do; where there is none
        // the call does nothing), for as long as a controller would rumble.
        (void)emscripten_vibrate(static_cast<int>(RumbleOf(kind).Milliseconds));
#endif
        ControllerRumble(kind);
    }
}

void Haptics::SetPlayer(Player player)
{
    CurrentPlayer() = std::move(player);
}

HapticCapture::HapticCapture()
{
    Haptics::SetPlayer([this](HapticKind kind) { _played.push_back(kind); });
}

HapticCapture::~HapticCapture()
{
    // Leaves the slot empty, so the lambda holding `this` cannot outlive the capture. A player set
    // before the capture does not come back.
    Haptics::SetPlayer({});
}

} // namespace platform
