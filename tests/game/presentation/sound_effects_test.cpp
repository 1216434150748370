// The game's sound in the real main scene, heard through the recording output: each moment of play
// raises its event and the listener answers with its cue; a flood of events stays within the
// limits; a muted bus plays nothing; what the save's restore raises is not heard; the trip changes
// the music and the ambience.

#include "game/core/gameplay_events.h"
#include "game/facilities/facility.h"
#include "game/facilities/money_stack.h"
#include "game/player/player.h"
#include "game/presentation/analytics_integration.h"
#include "game/presentation/player_settings.h"
#include "game/presentation/sound_cues.h"
#include "game/presentation/sound_effects.h"
#include "game/facilities/building_site.h"
#include "game/production/resource.h"
#include "game/core/game_object_pool.h"
#include "game/world/locator.h"
#include "game/tutorial/onboarding.h"
#include "game/zones/teleporter.h"
#include "platform/audio/audio.h"
#include "platform/ui/button.h"
#include "support/game_fixture.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace
{
using platform::PlayedSound;

// Loads the real main scene and records what the mixer plays. Audio.Played() holds everything
// heard since the fixture was made, so tests take a count or a time before acting and look only at
// what came after it.
class SoundEffectsTest : public tidewood::test::GameFixture
{
public:
    SoundEffectsTest()
    {
        // Bus volumes are static state of platform::Audio, not of the scene. They are set to full
        // on the way in and on the way out, so a test that turns sound off cannot silence the one
        // that runs after it.
        platform::Audio::SetBusVolume(platform::AudioBus::Effects, 1.0f);
        platform::Audio::SetBusVolume(platform::AudioBus::Music, 1.0f);
    }
    ~SoundEffectsTest() override
    {
        platform::Audio::SetBusVolume(platform::AudioBus::Effects, 1.0f);
        platform::Audio::SetBusVolume(platform::AudioBus::Music, 1.0f);
    }

    /// The scene, past its first frame (the restore and the start of play).
    void Load()
    {
        LoadMainScene();
        StepHeard(2);
    }
    /// Frames whose sound the recording hears.
    void StepHeard(int frames, float dt = 1.0f / 60.0f)
    {
        // The scene steps first and the audio then advances by the same dt, so a cue started
        // during a step falls inside that frame's stretch of sound. The moment test depends on
        // this order when it demands a start within 1/60 s.
        for (int i = 0; i < frames; ++i)
        {
            Step(1, dt);
            platform::Audio::AdvanceFrame(dt);
        }
    }
    std::vector<PlayedSound> Effects() const
    {
        // A fresh copy in the order played, so an index or size from one call still fits the front
        // of a later one. Music and ambience are of another kind and are left out: the restore
        // test finds this list empty while both forest tracks have started.
        std::vector<PlayedSound> effects;
        for (const PlayedSound& p : Audio.Played())
            if (p.What == PlayedSound::Kind::Effect)
                effects.push_back(p);
        return effects;
    }
    // The Locator's pointer is used without a check, so call this after Load(). The functions in
    // Moment are not members of the fixture and can use only what it exposes publicly.
    game::Player& ThePlayer() { return *game::Locator::Instance()->PlayerInstance; }
    platform::Scene& TheScene() { return GetScene(); }

    platform::AudioCapture Audio;
};

// One row of the table below: Happen must raise the event during its own call, because the test
// then steps a single frame and expects the cue in it.
struct Moment
{
    // Becomes the suffix of the test's name, so googletest needs it to be unique in the table and
    // made of letters, digits or underscores.
    const char* Name;
    const char* Sound; ///< the cue's file
    std::function<void(SoundEffectsTest&)> Happen;
    std::function<void(SoundEffectsTest&)> Before = {}; ///< what must have happened first, if anything
};

class SoundEffectsMoment : public SoundEffectsTest, public ::testing::WithParamInterface<Moment>
{
};

TEST_P(SoundEffectsMoment, IsHeardWithinItsFrame)
{
    // A count of effects and the mixer's time are taken just before the event; after one frame,
    // whatever lies past that count is what the event caused.
    Load();
    if (GetParam().Before)
    {
        // The preparation makes sounds of its own, such as the pick-up before a drop. Ten frames,
        // about 0.17 s, let them start before the count is taken, so they are not mistaken for the
        // answer.
        GetParam().Before(*this);
        StepHeard(10);
    }
    const std::size_t before = Effects().size();
    const double at = platform::Audio::GetMixer()->Time();
    GetParam().Happen(*this);
    StepHeard(1);
    const std::vector<PlayedSound> effects = Effects();
    ASSERT_GT(effects.size(), before) << "nothing was heard";
    bool heard = false;
    // The event may set off other cues in the same frame, so the whole new part is searched rather
    // than just its last entry. The 1e-9 absorbs rounding in the mixer's clock.
    for (std::size_t i = before; i < effects.size(); ++i)
        if (effects[i].Name == std::string("audio/") + GetParam().Sound)
        {
            heard = true;
            EXPECT_LE(effects[i].Time - at, 1.0 / 60.0 + 1e-9) << "started later than the frame";
        }
    // Reading back() is fine here: the assertion above has already ended the test if nothing new
    // was heard.
    EXPECT_TRUE(heard) << "expected " << GetParam().Sound << ", heard " << effects.back().Name;
}

/// A real item from the wood pool, as a station hands one over.
game::Resource* AnyWood()
{
    return game::Locator::Instance()->PoolWood->EnableOrCreateObject()->GetComponent<game::Resource>();
}

// Some rows act through the player, the stack or a panel, others raise the event directly. Several
// of the latter pass nullptr or a zero id, so a handler for these events that runs in the main
// scene must not rely on a real object behind the argument.
INSTANTIATE_TEST_SUITE_P(
    EveryMoment, SoundEffectsMoment,
    ::testing::Values(
        Moment{"PickUp", "pick_up.sound.json",
               [](SoundEffectsTest& f) { f.ThePlayer().CollectedResources.Add(AnyWood()); }},
        Moment{"Drop", "drop.sound.json",
               [](SoundEffectsTest& f) { f.ThePlayer().CollectedResources.RemoveAt(0); },
               [](SoundEffectsTest& f) { f.ThePlayer().CollectedResources.Add(AnyWood()); }},
        Moment{"Trash", "drop.sound.json",
               [](SoundEffectsTest& f) { f.ThePlayer().CollectedResources.Clear(); },
               [](SoundEffectsTest& f) { f.ThePlayer().CollectedResources.Add(AnyWood()); }},
        Moment{"WoodInPlot", "wood_in_plot.sound.json",
               [](SoundEffectsTest&) { game::BuildingSite::WoodAdded.Raise(nullptr); }},
        Moment{"Built", "built.sound.json",
               [](SoundEffectsTest&) { game::BuildingSite::BuildingBuilt.Raise(0, nullptr); }},
        Moment{"Callout", "callout.sound.json",
               [](SoundEffectsTest&) { game::Facility::CalloutAppeared.Raise(nullptr); }},
        Moment{"VisitorPays", "visitor_pays.sound.json",
               [](SoundEffectsTest&) { game::MoneyStack::MoneyAdded.Raise(); }},
        Moment{"Coin", "coin.sound.json", [](SoundEffectsTest& f) { f.ThePlayer().AddMoney(2); }},
        Moment{"Purchase", "purchase.sound.json",
               [](SoundEffectsTest&)
               { game::AnalyticsIntegration::SendEvent("purchase:player:carry_limit_upgrade", 1.0f); }},
        Moment{"HoverboardBought", "purchase.sound.json",
               [](SoundEffectsTest&) { game::AnalyticsIntegration::SendEvent("purchase:hoverboard", 1.0f); }},
        Moment{"Refused", "refused.sound.json",
               [](SoundEffectsTest& f)
               {
                   // The flag given to Tapped goes with the cue: false here expects the refusal,
                   // true in the Tap row expects the ordinary tap, both from the same button. The
                   // button is made non-interactable first so that its state agrees with the flag.
                   platform::Button& buy = *game::Locator::Instance()->PurchaseHoverboardButton;
                   buy.SetInteractable(false);
                   platform::Button::Tapped.Raise(buy, false);
                   (void)f;
               }},
        Moment{"Tap", "tap.sound.json",
               [](SoundEffectsTest&) {
                   platform::Button::Tapped.Raise(*game::Locator::Instance()->PurchaseHoverboardButton, true);
               }},
        Moment{"PanelOpens", "panel_open.sound.json",
               [](SoundEffectsTest& f) { f.ThePlayer().OnHoverboardButton(); }},
        Moment{"PanelCloses", "panel_close.sound.json",
               [](SoundEffectsTest&) { game::Locator::Instance()->UIBuyHoverboardPanel->SetActive(false); },
               [](SoundEffectsTest& f) { f.ThePlayer().OnHoverboardButton(); }},
        Moment{"SettingsOpen", "panel_open.sound.json",
               [](SoundEffectsTest& f) { f.TheScene().Find("/UI/Settings/Panel")->SetActive(true); }},
        Moment{"GateCoin", "gate_coin.sound.json",
               [](SoundEffectsTest&) { game::Teleporter::CoinSent.Raise(10, 1500); }},
        Moment{"GateOpens", "gate_open.sound.json",
               [](SoundEffectsTest&) { game::Teleporter::TeleporterUnlocked.Raise(); }},
        Moment{"Trip", "trip.sound.json",
               [](SoundEffectsTest&) { game::GameplayEvents::TeleportStarted.Raise(game::ZoneTypes::Beach); }},
        Moment{"TutorialStep", "tutorial_step.sound.json",
               [](SoundEffectsTest&)
               { game::Onboarding::StageChanged.Raise(game::OnboardingStages::BuildHouse); }},
        Moment{"TutorialDone", "tutorial_done.sound.json",
               [](SoundEffectsTest&)
               { game::AnalyticsIntegration::SendEvent(game::Onboarding::CompletedEvent, 1.0f); }},
        Moment{"HoverboardOn", "hoverboard_on.sound.json",
               [](SoundEffectsTest&) { game::Player::HoverboardModeChanged.Raise(true); }},
        Moment{"HoverboardOff", "hoverboard_off.sound.json",
               [](SoundEffectsTest&) { game::Player::HoverboardModeChanged.Raise(false); }}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST_F(SoundEffectsTest, TheWholeBankFitsInTwoMegabytesOfMemoryAndOfDownload)
{
    Load();
    // Two separate budgets of 2 << 20 = 2,097,152 bytes: the bank as the component reports it in
    // memory, and the files on disk. The check against zero keeps a bank that failed to load from
    // passing as a small one.
    EXPECT_LE(TheScene().Find("/Audio")->GetComponent<game::SoundEffects>()->BankBytes(), 2u << 20);
    EXPECT_GT(TheScene().Find("/Audio")->GetComponent<game::SoundEffects>()->BankBytes(), 0u);
    std::uintmax_t download = 0;
    // Sums the direct entries of the audio folder whatever their type, so the small JSON
    // descriptions count along with the sound data.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(TIDEWOOD_ASSETS_DIR) / "audio"))
        download += entry.file_size();
    EXPECT_LE(download, 2u << 20);
}

TEST_F(SoundEffectsTest, AStackSoundsHigherAsItGrows)
{
    Load();
    for (int i = 0; i < 5; ++i)
    {
        ThePlayer().CollectedResources.Add(AnyWood());
        // Six frames put 0.1 s between items. If the gap fell below the cue's MinInterval, some
        // items would go unheard and the count of five below would fail.
        StepHeard(6);
    }
    std::vector<PlayedSound> steps = Audio.PlayedNamed("pick_up");
    ASSERT_EQ(steps.size(), 5u);
    // Strictly higher at each step, so a cap on the pitch may not be reached within the first five
    // items.
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_GT(steps[i].Pitch, steps[i - 1].Pitch);
    ThePlayer().CollectedResources.Clear();
}

TEST_F(SoundEffectsTest, TwoThousandItemsLandingEachStayWithinTheLimits)
{
    Load();
    // The limits are read from the loaded cues instead of being written here, so the test follows
    // a change to a sound's settings. The reference points into the scene's component and lasts as
    // long as the scene.
    const game::SoundCues& cues = *GetScene().Find("/Audio")->GetComponent<game::SoundEffects>()->Cues;
    // Twenty of each a frame for a hundred frames: banknotes laid and collected, wood into a plot.
    for (int frame = 0; frame < 100; ++frame)
    {
        for (int i = 0; i < 20; ++i)
        {
            game::MoneyStack::MoneyAdded.Raise();
            game::Player::PlayerMoneyIncreased.Raise();
            game::BuildingSite::WoodAdded.Raise(nullptr);
        }
        StepHeard(1);
        // Checked in each frame, because an excess in the middle of the flood could be gone by its
        // end.
        EXPECT_LE(platform::Audio::GetMixer()->ActiveVoices(), platform::Mixer::VoiceCount);
    }
    // Start times grouped by asset path. The recording is in playing order, so each list ascends
    // and neighbours can be subtracted.
    std::map<std::string, std::vector<double>> starts;
    for (const PlayedSound& p : Effects())
        starts[p.Name].push_back(p.Time);
    for (const platform::Sound* sound : {cues.VisitorPays, cues.Coin, cues.WoodInPlot})
    {
        // Indexing the map creates an empty list for a cue that never played. The assertion below
        // catches that; otherwise the loops would have nothing to check and would pass.
        const std::vector<double>& t = starts[sound->AssetPath()];
        ASSERT_FALSE(t.empty()) << sound->AssetPath() << " was never heard";
        // A hundred frames last 1.667 s. With a MinInterval of 0.05 s that gives 33.3 + 2, cut to
        // 35: room for the start at time zero and for rounding at the end.
        EXPECT_LE(t.size(), std::size_t(100.0 / 60.0 / sound->MinInterval + 2)) << sound->AssetPath();
        for (std::size_t i = 1; i < t.size(); ++i)
            EXPECT_GE(t[i] - t[i - 1], sound->MinInterval - 1e-6) << sound->AssetPath();
        // No more than MaxVoices at once: a start waits for the oldest of them to have ended
        // (a coin may be played up to 6 % faster, and so shorter).
        for (std::size_t i = std::size_t(sound->MaxVoices); i < t.size(); ++i)
            EXPECT_GE(t[i] - t[i - std::size_t(sound->MaxVoices)], sound->Clip().Seconds() / 1.07 - 1e-3)
                << sound->AssetPath();
    }
    // The ten seconds reach well past the 1.7 s played, so the whole recording is covered. A
    // sample at 1.0 is full scale, and the sum of all voices has to stay under it.
    EXPECT_LT(Audio.Peak(0.0, 10.0), 1.0f) << "the flood clipped";
}

TEST_F(SoundEffectsTest, WithSoundAndMusicOffNothingIsHeard)
{
    Load();
    game::PlayerSettings off;
    off.SoundOn = false;
    off.MusicOn = false;
    off.Apply();
    // Taken after Apply(), because the music had already been heard during Load() and would
    // otherwise count in the peak.
    const double from = platform::Audio::GetMixer()->Time();
    game::MoneyStack::MoneyAdded.Raise();
    game::Player::HoverboardModeChanged.Raise(true);
    StepHeard(60);
    // Muted effects must not be started at all, not merely played at zero volume. The list also
    // includes the load, so this fails too if the restore made a sound.
    EXPECT_TRUE(Effects().empty());
    EXPECT_EQ(Audio.Peak(from, from + 10.0), 0.0f);
}

TEST_F(SoundEffectsTest, WhatTheRestoreRaisesIsNotHeardButTheForestsMusicIs)
{
    Load();
    // The message calls front() on a list expected to be empty; googletest evaluates it only when
    // the check fails, and then there is an element.
    EXPECT_TRUE(Effects().empty()) << "heard at load: " << Effects().front().Name;
    EXPECT_EQ(Audio.PlayedNamed("forest_music").size(), 1u);
    EXPECT_EQ(Audio.PlayedNamed("forest_ambience").size(), 1u);
    // With the two frames of Load() this makes 32 frames, or 0.53 s, enough to fill the window
    // from 0.25 to 0.5 s measured below.
    StepHeard(30);
    EXPECT_GT(Audio.Peak(0.25, 0.5), 0.01f) << "the music is silent";
}

TEST_F(SoundEffectsTest, TheTripTakesTheMusicAndTheAmbienceToTheOtherZone)
{
    Load();
    // The test raises only the event and does not move the player itself, so the listener has to
    // change tracks on the event alone, within one frame.
    game::GameplayEvents::TeleportStarted.Raise(game::ZoneTypes::Beach);
    StepHeard(1);
    EXPECT_EQ(Audio.PlayedNamed("beach_music").size(), 1u);
    EXPECT_EQ(Audio.PlayedNamed("beach_ambience").size(), 1u);
    EXPECT_EQ(GetScene().Find("/Audio")->GetComponent<game::SoundEffects>()->Zone(), game::ZoneTypes::Beach);
}

} // namespace
