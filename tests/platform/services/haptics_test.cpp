/*
 * Plays haptics through the static Haptics::Play and checks who receives them. While a
 * HapticCapture lives it records each kind in order; once it is destroyed, calls go to the default
 * player again. That switch is shared by the whole process, so a capture's scope decides which
 * calls it sees.
 */
#include "platform/services/haptics.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using platform::HapticCapture;
using platform::HapticKind;
using platform::Haptics;

const std::vector<HapticKind> AllKinds{HapticKind::Selection, HapticKind::LightImpact,
                                       HapticKind::HeavyImpact, HapticKind::Failure};

TEST(Haptics, ACaptureSeesEveryKindInTheOrderPlayed)
{
    HapticCapture capture;
    for (HapticKind kind : AllKinds)
        Haptics::Play(kind);
    Haptics::Play(HapticKind::LightImpact);

    // The second light impact shows that a repeated kind is recorded again, not merged.
    std::vector<HapticKind> expected = AllKinds;
    expected.push_back(HapticKind::LightImpact);
    EXPECT_EQ(capture.Played(), expected);
}

TEST(Haptics, ACaptureSeesNothingPlayedAfterItIsGone)
{
    std::vector<HapticKind> seen;
    {
        HapticCapture capture;
        Haptics::Play(HapticKind::Selection);
        // Copied out here because the capture no longer exists when the check runs.
        seen = capture.Played();
    }
    Haptics::Play(HapticKind::Failure); // back to the default player, which must not reach the capture
    EXPECT_EQ(seen, std::vector<HapticKind>{HapticKind::Selection});
}

TEST(Haptics, WithoutAControllerTheDefaultPlayerDoesNothing)
{
    // Without SDL's controller subsystem (headless runs) and with it but no controller plugged in.
    for (HapticKind kind : AllKinds)
        Haptics::Play(kind);

    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        GTEST_SKIP() << "no controller subsystem here: " << SDL_GetError();
    // Compared with itself later, not with zero, so a joystick attached to the machine does not
    // fail the test.
    const int controllers = SDL_NumJoysticks();
    for (HapticKind kind : AllKinds)
        Haptics::Play(kind);
    EXPECT_EQ(SDL_NumJoysticks(), controllers);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

} // namespace
