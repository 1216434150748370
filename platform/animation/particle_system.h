#pragma once
// ParticleSystem: an emitter of short-lived points (chips, smoke, sparkles) simulated in the
// animation phase and drawn by the renderer from `Particles()`.
//
// Each frame, in this order: rate-driven emission (while `Emission` is on: `RateOverTime` per
// second plus `RateOverDistance` per metre the emitter moved), then every particle ages by the
// frame time and dies once its age exceeds its lifetime; the survivors fall by `Gravity`, move, and
// take their size and colour from the curves over their normalised age. `Emit(n)` adds particles at
// once whatever the emission switch says. Particles are born at the emitter (within
// `ShapeRadius`), moving along its local +Y within `ConeAngle`.
//
// Randomness: each emitter has its own generator, seeded once, when it first wakes, by one draw
// from the scene's random source; its particles are the same on every run with the same scene seed,
// and a busy emitter never shifts the random numbers the game code gets.

#include "platform/core/component.h"
#include "platform/core/random.h"
#include "platform/math/curve.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <span>
#include <vector>

namespace platform
{

enum class ParticleSimulationSpace
{
    Local = 0, ///< particles move with the emitter
    World = 1, ///< particles stay where they were born when the emitter moves
};

template <> struct EnumNames<ParticleSimulationSpace>
{
    static std::span<const EnumEntry> Get();
};

/// One live particle, as the renderer draws it.
struct Particle
{
    glm::vec3 Position{0.0f};           ///< world space, as of the last simulation step (or emission)
    float Size = 0.0f;                  ///< world diameter, metres
    glm::vec4 Color{1.0f};              ///< r, g, b, a in [0, 1]; alpha already shaped by AlphaOverLifetime
    float Age = 0.0f;                   ///< seconds since birth
    float Lifetime = 1.0f;              ///< seconds it lives
    glm::vec3 SimulationPosition{0.0f}; ///< in the simulation space (emitter-local or world)
    glm::vec3 Velocity{0.0f};           ///< in the simulation space, metres per second
    float StartSize = 0.0f;
    glm::vec4 StartColor{1.0f};
};

class ParticleSystem final : public Component
{
public:
    TIDEWOOD_COMPONENT(ParticleSystem)

    bool Emission = true;                ///< the emission switch for the rates below
    float RateOverTime = 10.0f;          ///< particles per second while emitting [>= 0]
    float RateOverDistance = 0.0f;       ///< particles per metre the emitter moves [>= 0]
    glm::vec2 StartLifetime{1.0f, 1.0f}; ///< seconds, drawn uniformly in [x, y] [> 0]
    glm::vec2 StartSpeed{1.0f, 1.0f};    ///< metres per second, [x, y]
    glm::vec2 StartSize{0.1f, 0.1f};     ///< metres, [x, y] [>= 0]
    glm::vec4 StartColor{1.0f};          ///< r, g, b, a
    AnimationCurve SizeOverLifetime;     ///< size factor over normalised age [0, 1]; empty: 1
    AnimationCurve AlphaOverLifetime;    ///< alpha factor over normalised age [0, 1]; empty: 1
    float Gravity = 0.0f;                ///< downward acceleration, m/s^2 (negative rises)
    float ConeAngle = 25.0f;             ///< spread around local +Y, degrees [0, 180]
    float ShapeRadius = 0.0f;            ///< birth within this distance of the emitter, metres [>= 0]
    ParticleSimulationSpace SimulationSpace = ParticleSimulationSpace::World;
    std::int32_t MaxParticles = 100; ///< births beyond this many live particles are dropped [>= 0]

    void Reflect(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void SetEmissionEnabled(bool enabled) { Emission = enabled; }
    bool EmissionEnabled() const { return Emission; }
    /// Adds `count` particles now (up to MaxParticles), whatever the emission switch says.
    void Emit(int count);
    /// Removes every live particle.
    void Clear() { _particles.clear(); }

    /// The live particles. Valid until the next simulation step, Emit or Clear; read-only.
    const std::vector<Particle>& Particles() const { return _particles; }
    std::size_t ParticleCount() const { return _particles.size(); }

    /// One frame of emission and motion; the ParticleSimulationSystem calls it in the animation phase.
    void Simulate(float dt);

private:
    void Spawn();
    void UpdateLook(Particle& p) const;

    RandomSource _random;
    std::vector<Particle> _particles;
    float _emitDebt = 0.0f; ///< fractional particles owed by the rates
    glm::vec3 _lastEmitterPosition{0.0f};
    bool _hasLastPosition = false;
};

} // namespace platform
