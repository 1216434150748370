#pragma once
// The pile of banknotes that belongs to a facility: laid in a grid of XCount by ZCount per layer,
// layer on layer; glows while it holds money; pays the player one banknote per interval while the
// player stands in its volume, 2 money for each banknote that arrives.

#include "game/core/player_place.h"
#include "platform/core/class_state.h"
#include "platform/core/event.h"
#include "platform/core/game_object.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace platform
{
class BoxCollider;
class MeshRenderer;
} // namespace platform

namespace game
{

class MoneyStack final : public platform::Component, public PlayerPlace
{
public:
    TIDEWOOD_COMPONENT(MoneyStack)

    /// Raised once per banknote put on any pile.
    static inline platform::ClassEvent<> MoneyAdded;

    static constexpr float MoneyCollectionInterval = 0.025f; ///< seconds between two banknotes taken
    static constexpr float GlowAlphaLerpDuration = 0.25f;    ///< seconds of a glow fade
    static constexpr float ActiveGlowAlpha = 0.4f;           ///< glow while the pile holds money

    std::uint8_t XCount = 3;                      ///< banknotes per row (world x) [>= 1]
    std::uint8_t ZCount = 2;                      ///< rows per layer (world z) [>= 1, XCount x ZCount <= 255]
    std::vector<platform::GameObject*> MoneyList; ///< the pile as laid, last on top
    platform::MeshRenderer* GlowRenderer = nullptr; ///< the pile's glow; its object is shown and hidden

    /// Lays `count` banknotes (0 changes nothing).
    void AddMoneyToStack(std::uint32_t count);
    /// Every banknote back to the pool at once, without paying.
    void EmptyStack();
    void StartGettingMoneyFromStack();
    void StopGettingMoneyFromStack();
    void LerpGlowAlpha(float to);
    void InitializeIfNotInitialized();

    /// Column, row and layer of banknote `k` for a grid of `xCount` by `zCount`.
    static glm::ivec3 GridCell(std::size_t k, std::uint8_t xCount, std::uint8_t zCount);

    // --- The player's arrival and departure (PlayerPlace) --------------------------------------
    void OnPlayerEnter(PlayerContact& player) override;
    void OnPlayerExit(PlayerContact& player) override;
    void Reflect(platform::FieldVisitor& v) override;
    platform::ContentProblem CheckContent() const override;
    void Update() override;

private:
    glm::vec3 _stackAreaOffset{0.0f};
    bool _moneyIsBeingCollected = false;
    float _moneyCollectionElapsed = 0.0f;
    platform::BoxCollider* _colliderInstance = nullptr;
    bool _initialized = false;
    bool _glowAlphaLerping = false;
    float _glowAlphaLerpElapsed = 0.0f;
    int _glowAlphaId = 0;
    float _glowFrom = 0.0f;
    float _glowTo = 0.0f;
};

} // namespace game
