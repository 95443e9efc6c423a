// A particle emitter read from a plist particle file.
//
// Gravity emitters (emitterType 0) throw particles out at an angle and speed and pull them with
// gravity, radial and tangential acceleration; radius emitters (emitterType 1) turn particles
// around the source between a start and an end radius. Every value has a variance. Particles
// are emitted at maxParticles / particleLifespan per second for `duration` seconds (-1: until
// stopped). The simulation is advanced only by dt and draws from a seeded generator, so the
// same file and the same frames give the same particles. Missing keys take neutral defaults.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace tvo {

class Texture2D;
class PlistValue;

class ParticleSystem : public Node {
public:
    static constexpr float kDurationInfinity = -1;
    enum class EmitterMode { Gravity = 0, Radius = 1 };
    // Free: particles stay where they were emitted in the world when the emitter moves.
    // Relative / Grouped: particles move with the emitter.
    enum class PositionType { Free, Relative, Grouped };

    ParticleSystem();
    ~ParticleSystem() override;
    [[nodiscard]] static ParticleSystem* create(const std::string& plistFile);
    // From an already parsed particle dictionary; textures resolve relative to `baseDir` first.
    [[nodiscard]] static ParticleSystem* createWithDictionary(const PlistValue& dict, const std::string& baseDir = "");
    using Node::init;  // adds an overload beside Node's virtual one instead of hiding it
    [[nodiscard]] bool init(const std::string& plistFile);
    [[nodiscard]] bool initWithDictionary(const PlistValue& dict, const std::string& baseDir);

    void setPositionType(PositionType type) { m_positionType = type; }
    PositionType getPositionType() const { return m_positionType; }
    void setAutoRemoveOnFinish(bool remove) { m_autoRemove = remove; }
    bool isAutoRemoveOnFinish() const { return m_autoRemove; }
    void resetSystem();
    void stopSystem();
    bool isActive() const { return m_active; }
    size_t getParticleCount() const { return m_particles.size(); }
    unsigned getTotalParticles() const { return m_maxParticles; }
    float getDuration() const { return m_duration; }
    void setDuration(float d) { m_duration = d; }
    float getEmissionRate() const { return m_emissionRate; }
    void setEmissionRate(float r) { m_emissionRate = r; }
    EmitterMode getEmitterMode() const { return m_mode; }
    Texture2D* getTexture() const { return m_texture; }
    void setTexture(Texture2D* texture);
    void setRandomSeed(uint32_t seed) { m_rng = seed ? seed : 1; }
    // Blend factors as the file gives them (numeric GL constants), for a front end.
    int getBlendSource() const { return m_blendSrc; }
    int getBlendDestination() const { return m_blendDst; }

    struct Particle {
        Vec2 pos;       // world (Free) or emitter space (Relative / Grouped)
        Vec2 startPos;  // emitter position when emitted (world or emitter space alike)
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        // gravity mode
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // radius mode
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };
    const std::vector<Particle>& particles() const { return m_particles; }

    void onEnter() override;
    void update(float dt) override;
    void draw(DrawList& list, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) override;

private:
    float random11();  // uniform in [-1, 1]
    void addParticle();
    Vec2 emitterOrigin() const;

    // configuration
    unsigned m_maxParticles = 0;
    float m_duration = kDurationInfinity;
    EmitterMode m_mode = EmitterMode::Gravity;
    float m_angle = 0, m_angleVar = 0;
    float m_speed = 0, m_speedVar = 0;
    float m_life = 1, m_lifeVar = 0;
    float m_startSize = 0, m_startSizeVar = 0, m_endSize = -1, m_endSizeVar = 0;
    Color4F m_startColor, m_startColorVar{0, 0, 0, 0}, m_endColor, m_endColorVar{0, 0, 0, 0};
    float m_startSpin = 0, m_startSpinVar = 0, m_endSpin = 0, m_endSpinVar = 0;
    Vec2 m_gravity, m_sourcePos, m_posVar;
    float m_radialAccel = 0, m_radialAccelVar = 0, m_tangentialAccel = 0, m_tangentialAccelVar = 0;
    float m_startRadius = 0, m_startRadiusVar = 0, m_endRadius = 0, m_endRadiusVar = 0;
    float m_rotatePerSecond = 0, m_rotatePerSecondVar = 0;
    int m_blendSrc = 1, m_blendDst = 0x0303;
    float m_emissionRate = 0;
    Texture2D* m_texture = nullptr;  // retained

    // state
    std::vector<Particle> m_particles;
    bool m_active = true;
    bool m_autoRemove = false;
    float m_elapsed = 0;
    float m_emitCounter = 0;
    PositionType m_positionType = PositionType::Free;
    uint32_t m_rng = 0x2545F491u;
};

}  // namespace tvo
