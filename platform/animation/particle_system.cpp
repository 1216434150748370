/*
 * Turns emission rates into whole births, then ages, removes and moves the particles of one
 * emitter. Simulate drives a frame: it spawns through Emit, so newborns join the same frame's
 * ageing and motion. A particle moves in its simulation space, and its world position is derived
 * from that after each move. Disabling only leaves the simulation system, so live particles stay
 * in the list.
 */
#include "platform/animation/particle_system.h"

#include "platform/animation/animation_systems.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace platform
{

std::span<const EnumEntry> EnumNames<ParticleSimulationSpace>::Get()
{
    static constexpr EnumEntry entries[] = {{0, "Local"}, {1, "World"}};
    return entries;
}

void ParticleSystem::Reflect(FieldVisitor& v)
{
    Field(v, "Emission", Emission);
    Field(v, "RateOverTime", RateOverTime);
    Field(v, "RateOverDistance", RateOverDistance);
    Field(v, "StartLifetime", StartLifetime);
    Field(v, "StartSpeed", StartSpeed);
    Field(v, "StartSize", StartSize);
    Field(v, "StartColor", StartColor);
    Field(v, "SizeOverLifetime", SizeOverLifetime);
    Field(v, "AlphaOverLifetime", AlphaOverLifetime);
    Field(v, "Gravity", Gravity);
    Field(v, "ConeAngle", ConeAngle);
    Field(v, "ShapeRadius", ShapeRadius);
    Field(v, "SimulationSpace", SimulationSpace);
    Field(v, "MaxParticles", MaxParticles);

    State(v, "ParticleCount", static_cast<std::uint32_t>(_particles.size())); // alive now
}

void ParticleSystem::Awake()
{
    _random.Seed(GetScene().GetRandom().NextU32());
}

void ParticleSystem::OnEnable()
{
    GetScene().System<ParticleSimulationSystem>().Members.Add(*this);
    _hasLastPosition = false; // a pooled emitter placed elsewhere did not travel there
}

void ParticleSystem::OnDisable()
{
    GetScene().System<ParticleSimulationSystem>().Members.Remove(*this);
}

void ParticleSystem::Emit(int count)
{
    for (int i = 0; i < count && static_cast<std::int32_t>(_particles.size()) < MaxParticles; ++i)
        Spawn();
}

// The order of the random draws is part of the result: adding, removing or swapping one changes
// every later particle for the same seed.
void ParticleSystem::Spawn()
{
    if (static_cast<std::int32_t>(_particles.size()) >= MaxParticles)
        return;
    Particle p;
    // The lower bound keeps UpdateLook from dividing by zero.
    p.Lifetime = std::max(1e-4f, _random.Range(StartLifetime.x, StartLifetime.y));
    p.StartSize = std::max(0.0f, _random.Range(StartSize.x, StartSize.y));
    p.StartColor = StartColor;
    const float speed = _random.Range(StartSpeed.x, StartSpeed.y);

    // Direction in a cone around local +Y, uniform over the cap.
    const float cosMax = std::cos(glm::radians(std::clamp(ConeAngle, 0.0f, 180.0f)));
    // Equal steps in the cosine cover equal areas of a sphere, so directions don't crowd around
    // the axis. With ConeAngle 90, cosMax is 0 and a draw of 0.5 gives cosine 0.5, which is 60
    // degrees off the axis.
    const float cosTheta = 1.0f - _random.Value() * (1.0f - cosMax);
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = _random.Value() * glm::two_pi<float>();
    const glm::vec3 localDir(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));

    // Birth point inside a ball around the emitter, uniform in volume.
    glm::vec3 localOffset(0.0f);
    if (ShapeRadius > 0.0f)
    {
        // Volume grows with the cube of the radius, hence the cube root: a draw of 0.125 lands at
        // half of ShapeRadius.
        const float r = ShapeRadius * std::cbrt(_random.Value());
        const float u = 2.0f * _random.Value() - 1.0f;
        const float a = _random.Value() * glm::two_pi<float>();
        const float s = std::sqrt(std::max(0.0f, 1.0f - u * u));
        localOffset = r * glm::vec3(s * std::cos(a), u, s * std::sin(a));
    }

    const Transform& t = GetTransform();
    if (SimulationSpace == ParticleSimulationSpace::Local)
    {
        p.SimulationPosition = localOffset;
        p.Velocity = localDir * speed;
        p.Position = t.TransformPoint(localOffset);
    }
    else
    {
        // Only the emitter's position and rotation are used here; its scale does not spread the
        // births.
        p.SimulationPosition = t.Position() + t.Rotation() * localOffset;
        p.Velocity = t.Rotation() * localDir * speed;
        p.Position = p.SimulationPosition;
    }
    // Gives a particle emitted between steps a size and colour before the next Simulate.
    UpdateLook(p);
    _particles.push_back(p);
}

void ParticleSystem::UpdateLook(Particle& p) const
{
    const float t = std::clamp(p.Age / p.Lifetime, 0.0f, 1.0f);
    const float size = SizeOverLifetime.Keys.empty() ? 1.0f : SizeOverLifetime.Evaluate(t);
    const float alpha = AlphaOverLifetime.Keys.empty() ? 1.0f : AlphaOverLifetime.Evaluate(t);
    p.Size = std::max(0.0f, p.StartSize * size);
    p.Color = p.StartColor;
    p.Color.a = std::clamp(p.StartColor.a * alpha, 0.0f, 1.0f);
}

void ParticleSystem::Simulate(float dt)
{
    const Transform& t = GetTransform();
    const glm::vec3 emitterPosition = t.Position();

    // Births owed by the rates; the fraction carries to the next frame.
    if (Emission)
    {
        float owed = std::max(0.0f, RateOverTime) * dt;
        // The first step after enabling has no earlier position to measure from, so it owes
        // nothing for distance.
        if (_hasLastPosition && RateOverDistance > 0.0f)
            owed += RateOverDistance * glm::length(emitterPosition - _lastEmitterPosition);
        _emitDebt += owed;
        // At 10 per second and a 0.25 s step, 2.5 are owed: 2 are born and 0.5 carries over, so
        // the next step yields 3. Births dropped at MaxParticles are still deducted and never made
        // up.
        const auto births = static_cast<int>(std::floor(_emitDebt));
        _emitDebt -= static_cast<float>(births);
        Emit(births);
    }
    else
    {
        _emitDebt = 0.0f;
    }
    // Recorded even with emission off, so distance covered meanwhile is not owed when it is
    // switched on again.
    _lastEmitterPosition = emitterPosition;
    _hasLastPosition = true;

    // Ageing, death, motion.
    glm::vec3 gravity(0.0f, -Gravity, 0.0f);
    // Velocities are emitter-local here, so world down is converted each step and stays down as
    // the emitter turns.
    if (SimulationSpace == ParticleSimulationSpace::Local)
        gravity = t.InverseTransformDirection(gravity);
    // Newborns age by the full step too, so one whose lifetime is shorter than the step is removed
    // at once.
    std::erase_if(_particles,
                  [dt](Particle& p)
                  {
                      p.Age += dt;
                      return p.Age > p.Lifetime;
                  });
    for (Particle& p : _particles)
    {
        // Velocity changes before position, so the move already includes this step's gravity;
        // swapping the two lines alters every path.
        p.Velocity += gravity * dt;
        p.SimulationPosition += p.Velocity * dt;
        p.Position = SimulationSpace == ParticleSimulationSpace::Local
                         ? t.TransformPoint(p.SimulationPosition)
                         : p.SimulationPosition;
        UpdateLook(p);
    }
}

} // namespace platform
