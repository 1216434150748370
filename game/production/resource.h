#pragma once
// One item: a piece of wood, a burger, a cocktail or a banknote. Every change of place is a flight
// of fixed length toward a point relative to a target, shaped by three curves, followed by the
// finish callbacks through which the rest of the game learns that the item arrived.

#include "game/data/enums.h"
#include "platform/core/game_object.h"
#include "platform/math/curve.h"

#include <array>
#include <cstddef>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <initializer_list>
#include <vector>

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

    /// The callbacks run at the end of one flight, in order. The game's flights have at most two,
    /// each holding a pointer or two, so a list of up to `InlineCount` lives inside the item and
    /// starting or ending a flight allocates nothing; a longer list keeps the rest on the heap.
    class FinishList
    {
    public:
        static constexpr std::size_t InlineCount = 4;

        FinishList() = default;
        FinishList(std::initializer_list<Callback> callbacks);
        FinishList(FinishList&& other) noexcept;
        FinishList& operator=(FinishList&& other) noexcept;
        FinishList(const FinishList&) = delete;
        FinishList& operator=(const FinishList&) = delete;

        /// Calls each non-empty callback in order.
        void Run() const;
        void Clear();

    private:
        std::array<Callback, InlineCount> _first;
        std::size_t _count = 0; ///< used entries of `_first`
        std::vector<Callback> _more;
    };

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
                           float duration, FinishList onFinished);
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
    FinishList _onFinished;
    // Each curve's current segment, copied in: a flight spends most frames inside one segment of
    // each, and reads it from here instead of from the keys. Emptied at each start.
    platform::CurveSegment _movementSegment;
    platform::CurveSegment _heightSegment;
    platform::CurveSegment _scaleSegment;
};

} // namespace game
