#pragma once
// The game's sound: listens to what happens in play and answers each moment with its cue
// (sound_cues.h), and keeps each zone's music and ambience going. Gameplay never calls audio; it
// raises its events, and this listens. Nothing here changes the game: no state, no save, no draws
// from the scene's random numbers (the coins' small pitch wobble has its own), so a run with or
// without sound plays the same.
//
// Lifetime: renders the whole bank at Start (before the first frame), starts the start zone's
// music and ambience, and stays quiet until its first Update, so what the restore raises while a
// save loads (a gate already paid for, the tutorial's first step) is not heard. Panels are watched
// in LateUpdate, after every Update and click of the frame, so an opening is heard in its frame.

#include "game/data/enums.h"
#include "platform/core/game_object.h"

#include <cstdint>
#include <vector>

namespace platform
{
struct CollectionChange;
class Sound;
} // namespace platform

namespace game
{

class SoundCues;

class SoundEffects final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(SoundEffects)

    const SoundCues* Cues = nullptr;
    ZoneTypes StartZone = ZoneTypes::Forest;   ///< where the player is when the game starts
    std::vector<platform::GameObject*> Panels; ///< panels besides the locator's, heard opening and closing

    /// Bytes of samples the bank holds once rendered.
    std::size_t BankBytes() const { return _bankBytes; }
    ZoneTypes Zone() const { return _zone; }

    void Reflect(platform::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void Play(const platform::Sound* sound, float volume = 1.0f, float pitch = 1.0f) const;
    void EnterZone(ZoneTypes zone, float fade);
    void OnStackChanged(const platform::CollectionChange& change);
    void OnDesignEvent(std::string_view id);
    float Wobble();

    struct WatchedPanel
    {
        platform::GameObject* Object;
        bool Open;
    };
    std::vector<WatchedPanel> _panels;
    std::size_t _bankBytes = 0;
    ZoneTypes _zone = ZoneTypes::Forest;
    bool _live = false;
    std::uint32_t _wobble = 0x9E3779B9u;
};

} // namespace game
