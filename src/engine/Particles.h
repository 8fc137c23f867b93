#pragma once
// A small particle emitter: particles start at a point or along an edge (a line through the object, of a
// given length), move with a start speed, and fade out over their lifetime, in a start colour, at most a
// maximum number alive. Play starts emitting, Stop ends emitting (the live particles finish), Clear removes
// them. The simulation uses the frame clock and a fixed seed, so runs repeat.
#include <random>
#include <vector>

#include "engine/Graphics.h"

namespace engine {

class ParticleSystem : public Renderable {
public:
    enum class Shape { Point, Edge };
    Color startColor = Color::White();
    int maxParticles = 100;
    float emissionRate = 20;   // particles a second
    float startLifetime = 1;   // seconds
    float startSpeed = 0.5f;   // world units a second, outward from the shape
    float startSize = 0.1f;    // world units
    Shape shape = Shape::Point;
    float edgeLength = 1;      // world units, along the object's x axis
    bool playOnAwake = true;
    bool loop = true;
    float duration = 1;        // seconds of emission when not looping
    std::optional<Sprite> sprite;  // flat squares without one

    void Play();
    void Stop(bool clear = false);
    void Clear() { m_particles.clear(); }
    bool isPlaying() const { return m_playing; }
    bool isEmitting() const { return m_playing; }
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    // Advances the simulation (Update does it with the frame time).
    void Simulate(float dt);

    void Start() override;
    void Update() override;
    Rect WorldBounds() const override;
    void Render(const RenderContext& ctx) override;

private:
    struct Particle {
        Vec2 position, velocity;
        float age, lifetime;
    };
    std::vector<Particle> m_particles;
    bool m_playing = false;
    float m_emitDebt = 0, m_playedFor = 0;
    std::mt19937 m_rng{12345};
};

}  // namespace engine
