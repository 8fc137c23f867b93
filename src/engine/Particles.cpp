/*
 * Keeps a list of particles in world space, steps it and draws it. Each Simulate call ages and
 * moves the live particles, drops the expired ones and then, while playing, emits new ones from a
 * running debt. Render draws one quad per particle as the last step left it, so it changes
 * nothing.
 */
#include "engine/Particles.h"

#include "engine/Engine.h"

namespace engine {

void ParticleSystem::Start() {
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    m_playing = true;
    m_playedFor = 0;
}

void ParticleSystem::Stop(bool clear) {
    m_playing = false;
    m_emitDebt = 0;
    if (clear) Clear();
}

void ParticleSystem::Update() { Simulate(Engine::Current().time().deltaTime()); }

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    for (auto& p : m_particles) {
        p.age += dt;
        p.position += p.velocity * dt;
    }
    // Expired particles go before the playing check, so those still alive after Stop keep moving
    // and run out.
    m_particles.erase(std::remove_if(m_particles.begin(), m_particles.end(),
                                     [](const Particle& p) { return p.age >= p.lifetime; }),
                      m_particles.end());
    if (!m_playing) return;
    m_playedFor += dt;
    // The step that reaches duration ends emission and adds no particles itself.
    if (!loop && m_playedFor >= duration) {
        m_playing = false;
        return;
    }
    // Fractions carry over between steps: at 20 a second and steps of 0.016 s the debt grows by
    // 0.32, so the fourth step reaches 1.28, emits one and keeps 0.28.
    m_emitDebt += emissionRate * dt;
    std::uniform_real_distribution<float> unit(-1.f, 1.f);
    const Vec3 origin = gameObject().position();
    const float rot = gameObject().rotation() * kDeg2Rad;
    const Vec2 axis{std::cos(rot), std::sin(rot)}, normal{-axis.y, axis.x};
    while (m_emitDebt >= 1) {
        m_emitDebt -= 1;
        // A full list still pays off the debt, so no burst follows when room appears.
        if (static_cast<int>(m_particles.size()) >= maxParticles) continue;
        Particle p;
        if (shape == Shape::Edge) {
            p.position = origin.xy() + axis * (unit(m_rng) * edgeLength / 2);
            p.velocity = normal * (startSpeed * (unit(m_rng) < 0 ? -1.f : 1.f));
        } else {
            p.position = origin.xy();
            p.velocity = Vec2(unit(m_rng), unit(m_rng)).Normalized() * startSpeed;
        }
        p.age = 0;
        p.lifetime = startLifetime;
        m_particles.push_back(p);
    }
}

Rect ParticleSystem::WorldBounds() const {
    const Vec3 o = gameObject().position();
    const float reach = startSpeed * startLifetime + startSize + (shape == Shape::Edge ? edgeLength / 2 : 0);
    return Rect(o.x - reach, o.y - reach, 2 * reach, 2 * reach);
}

void ParticleSystem::Render(const RenderContext& ctx) {
    const Color tint = color();
    for (auto& p : m_particles) {
        DrawQuad q;
        if (sprite && sprite->texture) {
            q.texture = sprite->texture.get();
            q.src = sprite->rect;
        }
        q.center = ctx.worldToScreen(p.position);
        q.size = {startSize * ctx.pixelsPerUnit, startSize * ctx.pixelsPerUnit};
        // The floor avoids dividing by a zero lifetime.
        const float fade = 1 - p.age / std::max(1e-4f, p.lifetime);
        q.color = ctx.silhouette ? *ctx.silhouette : (startColor * tint).WithAlpha(startColor.a * tint.a * fade);
        q.blend = blend;
        ctx.renderer.Draw(q);
    }
}

}  // namespace engine
