#pragma once
// One item: a piece of wood, a burger, a cocktail or a banknote. Every change of place is a flight
// of fixed length toward a point relative to a target, shaped by three curves, followed by the
// finish callbacks through which the rest of the game learns that the item arrived.

#include <functional>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "game/data/enums.h"
#include "platform/core/game_object.h"
#include "platform/math/curve.h"

namespace platform
{
class MeshRenderer;
}

namespace game
{

class GameObjectPool;
class ScaleAnimator;

class Resource final : public platform::Component
{
public:
    TIDEWOOD_COMPONENT(Resource)

    using Callback = std::function<void()>;

    ResourceTypes ResourceType = ResourceTypes::Wood; ///< what the item is
    GameObjectPool* Pool = nullptr;         ///< where Recycle returns it; set by whoever took it out
    platform::AnimationCurve MovementCurve; ///< progress along the line over t, clamped to [0, 1]
    platform::AnimationCurve HeightCurve;   ///< vertical arc over t, times HeightScale
    float HeightScale = 1.0f;               ///< world units at a HeightCurve value of 1
    platform::AnimationCurve ScaleCurve;    ///< scale pulse over t, times ScaleMagnitude
    float ScaleMagnitude = 0.0f;            ///< scale added at a ScaleCurve value of 1
    platform::MeshRenderer* RendererInstance = nullptr; ///< the visible mesh; its bounds give the size
    ScaleAnimator* ScaleAnimatorInstance = nullptr;     ///< the item's own scale punch
    glm::vec3 RendererBoundsScale{0.0f}; ///< world size, measured once on wake; x is width, y height

    /// Flies to `positionOffset` relative to `target` in `duration` seconds [> 0], then (with
    /// `doParent`) becomes its child, then runs `onFinished` in order. Replaces a running flight,
    /// whose callbacks then never run. `target` must outlive the flight.
    void StartMoveToTarget(platform::Transform* target, bool doParent, const glm::vec3& positionOffset,
                           float duration, std::vector<Callback> onFinished);
    /// Back to the pool.
    void Recycle();
    bool Moving() const { return _moving; }

    void Reflect(platform::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

private:
    glm::vec3 _startPosition{0.0f};
    platform::Transform* _moveToTarget = nullptr;
    glm::vec3 _positionOffset{0.0f};
    float _moveDuration = 0.0f;
    float _moveElapsed = 0.0f;
    glm::quat _startRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool _moving = false;
    bool _doParent = false;
    std::vector<Callback> _onFinished;
};

} // namespace game
