/*
 * Builds a particle emitter from a plist dictionary, steps its particles by time and turns them
 * into quads. init finds and parses the file and passes the dictionary to initWithDictionary,
 * which fills the settings, the emission rate and the texture. After that update drives
 * everything: it emits through addParticle, ages and moves the particles, and may remove the node
 * at the end. draw only reads what update left in m_particles. The spread of the values comes from
 * random11, whose state advances with each call, so the sequence of draws decides how a seeded run
 * looks.
 */
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Plist.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace tvo {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
// A bound on what a file may ask for, so a hostile file cannot exhaust memory.
constexpr unsigned kMaxParticlesLimit = 10000;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Keeps the trailing slash so a file name can be appended directly: "fx/fire.plist" gives "fx/". A
// path without a slash gives an empty string, which initWithDictionary takes as having no base
// directory.
std::string dirOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
}  // namespace

ParticleSystem::ParticleSystem() { m_anchor = Vec2(0.5f, 0.5f); }

// Gives back the reference that setTexture took.
ParticleSystem::~ParticleSystem() {
    if (m_texture) m_texture->release();
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return createAutoreleased<ParticleSystem>(plistFile);
}

ParticleSystem* ParticleSystem::createWithDictionary(const PlistValue& dict, const std::string& baseDir) {
    return createAutoreleasedWith<ParticleSystem>(
        [&](ParticleSystem& ps) { return ps.initWithDictionary(dict, baseDir); });
}

bool ParticleSystem::init(const std::string& plistFile) {
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plistFile);
    PlistValue root;
    std::string error;
    // An empty path short-circuits the parse, so error stays empty in that case and the log line
    // below has to supply "not found" itself.
    if (fullPath.empty() || !parsePlistFile(fullPath, root, &error)) {
        log("PARTICLE: cannot read '%s': %s", plistFile.c_str(), fullPath.empty() ? "not found" : error.c_str());
        return false;
    }
    // A well-formed plist may hold an array or a plain value at the top. Lookups in such a value
    // find no keys, so without this check the result would be an emitter with zero particles
    // rather than a failure.
    if (root.type() != PlistValue::Type::Dict) {
        log("PARTICLE: '%s' is not a dictionary", plistFile.c_str());
        return false;
    }
    return initWithDictionary(root, dirOf(fullPath));
}

namespace {

// A blend factor from the file: a small non-negative whole number (the GL constants go up to
// 0x0308); anything else, NaN and huge values included, gives the default.
int blendFactor(float value, int def) {
    // The range test is written as a negation because NaN fails both comparisons and so lands here
    // too. It also has to come before the cast, which is undefined for values outside int. For
    // example 771 passes, while 770.5 and -1 give def.
    if (!(value >= 0.0f && value <= 65535.0f) || value != std::floor(value)) return def;
    return int(value);
}

}  // namespace

bool ParticleSystem::initWithDictionary(const PlistValue& d, const std::string& baseDir) {
    auto f = [&](const char* key, float def) { return d.has(key) ? d[key].asFloat(def) : def; };
    // Reads four keys made from one prefix, such as startColorRed to startColorAlpha, with a
    // single default for all channels: 1 gives opaque white, 0 gives no variance.
    auto color = [&](const char* prefix, float def) {
        std::string p(prefix);
        return Color4F{f((p + "Red").c_str(), def), f((p + "Green").c_str(), def), f((p + "Blue").c_str(), def),
                       f((p + "Alpha").c_str(), def)};
    };
    // Bounded before the cast, since converting a negative, NaN or too large number to unsigned is
    // undefined. 250.7 becomes 250 and 50000 becomes the limit of 10000.
    double maxParticles = f("maxParticles", 0);
    if (!(maxParticles >= 0)) maxParticles = 0;
    m_maxParticles = unsigned(std::min<double>(maxParticles, kMaxParticlesLimit));
    m_duration = f("duration", kDurationInfinity);
    // Only exactly 1 selects Radius; a missing key or another number falls back to Gravity.
    m_mode = f("emitterType", 0) == 1.0f ? EmitterMode::Radius : EmitterMode::Gravity;
    m_angle = f("angle", 0);
    m_angleVar = f("angleVariance", 0);
    m_speed = f("speed", 0);
    m_speedVar = f("speedVariance", 0);
    // With 0 as the first argument, std::max returns 0 for NaN as well as for negative lifespans.
    m_life = std::max(0.0f, f("particleLifespan", 1));
    m_lifeVar = f("particleLifespanVariance", 0);
    m_startSize = f("startParticleSize", 0);
    m_startSizeVar = f("startParticleSizeVariance", 0);
    // A negative finish size, the default, is a marker that tells addParticle to keep the start
    // size for the whole life.
    m_endSize = f("finishParticleSize", -1);
    m_endSizeVar = f("finishParticleSizeVariance", 0);
    m_startColor = color("startColor", 1);
    m_startColorVar = color("startColorVariance", 0);
    m_endColor = color("finishColor", 1);
    m_endColorVar = color("finishColorVariance", 0);
    m_startSpin = f("rotationStart", 0);
    m_startSpinVar = f("rotationStartVariance", 0);
    m_endSpin = f("rotationEnd", 0);
    m_endSpinVar = f("rotationEndVariance", 0);
    m_gravity = Vec2(f("gravityx", 0), f("gravityy", 0));
    m_sourcePos = Vec2(f("sourcePositionx", 0), f("sourcePositiony", 0));
    m_posVar = Vec2(f("sourcePositionVariancex", 0), f("sourcePositionVariancey", 0));
    m_radialAccel = f("radialAcceleration", 0);
    m_radialAccelVar = f("radialAccelVariance", 0);
    m_tangentialAccel = f("tangentialAcceleration", 0);
    m_tangentialAccelVar = f("tangentialAccelVariance", 0);
    // The radius runs from maxRadius at birth to minRadius at death, so particles move inward when
    // the file's maximum is the larger one.
    m_startRadius = f("maxRadius", 0);
    m_startRadiusVar = f("maxRadiusVariance", 0);
    m_endRadius = f("minRadius", 0);
    m_endRadiusVar = f("minRadiusVariance", 0);
    m_rotatePerSecond = f("rotatePerSecond", 0);
    m_rotatePerSecondVar = f("rotatePerSecondVariance", 0);
    m_blendSrc = blendFactor(f("blendFuncSource", 1), 1);
    m_blendDst = blendFactor(f("blendFuncDestination", 0x0303), 0x0303);
    // Matches the rate to the lifespan so that births balance deaths near the maximum count: 100
    // particles living 2 seconds give 50 per second. A lifespan of 0 gives rate 0, and update then
    // emits nothing.
    m_emissionRate = m_life > 0 ? float(m_maxParticles) / m_life : 0;
    // The emitter's own position in the file is ignored: the node is placed by its position.
    m_sourcePos = Vec2(0, 0);

    std::string textureName = d["textureFileName"].asString();
    if (!textureName.empty()) {
        Texture2D* texture = nullptr;
        FileUtils* files = FileUtils::getInstance();
        // A relative name is tried beside the plist first. Absolute names, and names not found
        // there, go to the cache as written.
        if (!baseDir.empty() && textureName[0] != '/' && files->isFileExist(baseDir + textureName))
            texture = TextureCache::getInstance()->addImage(baseDir + textureName);
        else
            texture = TextureCache::getInstance()->addImage(textureName);
        setTexture(texture);
    }
    // update emits only while the count is below m_maxParticles, so with this capacity push_back
    // does not reallocate during the simulation.
    m_particles.reserve(m_maxParticles);
    scheduleUpdate();
    return true;
}

// The new texture is retained before the old one is released, and setting the current one again
// changes no counts. Null is accepted and leaves the emitter untextured.
void ParticleSystem::setTexture(Texture2D* texture) {
    if (texture == m_texture) return;
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// Restarts emission with no particles. The generator state is kept, so a second run differs from
// the first unless setRandomSeed is called again.
void ParticleSystem::resetSystem() {
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    m_particles.clear();
}

// Ends emission only. Particles already alive keep moving in update until their time runs out, and
// resetSystem starts emission again.
void ParticleSystem::stopSystem() {
    m_active = false;
    m_elapsed = m_duration;
    m_emitCounter = 0;
}

// The state must not be zero, because the shifts and xors would then give zero forever;
// setRandomSeed replaces a seed of 0 with 1 for this reason.
float ParticleSystem::random11() {
    // xorshift32: cheap and the same on every machine.
    m_rng ^= m_rng << 13;
    m_rng ^= m_rng >> 17;
    m_rng ^= m_rng << 5;
    return float(m_rng) / float(0xFFFFFFFFu) * 2.0f - 1.0f;
}

// Gives the emitter's position in the space the particles are stored in: world space for Free, the
// node's own space otherwise. draw chooses its transform by the same test, so the two must agree.
Vec2 ParticleSystem::emitterOrigin() const {
    if (m_positionType == PositionType::Free) return convertToWorldSpace(Vec2(0, 0));
    return Vec2(0, 0);
}

// Draws start and end values and stores the change per second, so update only has to add delta
// times dt. Adding or removing a random11 call here changes every later particle of a seeded run.
void ParticleSystem::addParticle() {
    Particle p;
    // Variance can bring this to 0. Such a particle is dropped by the ageing loop in the same
    // update call, before it can be drawn.
    p.timeToLive = std::max(0.0f, m_life + m_lifeVar * random11());
    Vec2 origin = emitterOrigin();
    // Excludes the position variance: radial pull and radius-mode circling are measured from the
    // emitter itself.
    p.startPos = origin;
    p.pos = origin + m_sourcePos + Vec2(m_posVar.x * random11(), m_posVar.y * random11());
    Color4F start{clamp01(m_startColor.r + m_startColorVar.r * random11()),
                  clamp01(m_startColor.g + m_startColorVar.g * random11()),
                  clamp01(m_startColor.b + m_startColorVar.b * random11()),
                  clamp01(m_startColor.a + m_startColorVar.a * random11())};
    Color4F end{clamp01(m_endColor.r + m_endColorVar.r * random11()),
                clamp01(m_endColor.g + m_endColorVar.g * random11()),
                clamp01(m_endColor.b + m_endColorVar.b * random11()),
                clamp01(m_endColor.a + m_endColorVar.a * random11())};
    p.color = start;
    float life = p.timeToLive > 0 ? p.timeToLive : 1;
    // Change per second: red going from 1 to 0 over 2 seconds gives -0.5.
    p.deltaColor = Color4F{(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                           (end.a - start.a) / life};
    p.size = std::max(0.0f, m_startSize + m_startSizeVar * random11());
    if (m_endSize < 0) {
        p.deltaSize = 0;  // the size stays as it started
    } else {
        float endSize = std::max(0.0f, m_endSize + m_endSizeVar * random11());
        p.deltaSize = (endSize - p.size) / life;
    }
    float startSpin = m_startSpin + m_startSpinVar * random11();
    float endSpin = m_endSpin + m_endSpinVar * random11();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / life;
    // One angle serves both modes, as the launch direction for Gravity and as the starting place
    // on the circle for Radius.
    float angle = (m_angle + m_angleVar * random11()) * kDegToRad;
    if (m_mode == EmitterMode::Gravity) {
        float speed = m_speed + m_speedVar * random11();
        p.dir = Vec2(std::cos(angle), std::sin(angle)) * speed;
        p.radialAccel = m_radialAccel + m_radialAccelVar * random11();
        p.tangentialAccel = m_tangentialAccel + m_tangentialAccelVar * random11();
    } else {
        float startRadius = m_startRadius + m_startRadiusVar * random11();
        float endRadius = m_endRadius + m_endRadiusVar * random11();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) / life;
        p.angle = angle;
        // Holds radians per second in spite of its name, because update adds it to p.angle, which
        // is in radians.
        p.degreesPerSecond = (m_rotatePerSecond + m_rotatePerSecondVar * random11()) * kDegToRad;
    }
    m_particles.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (dt <= 0) return;
    if (m_active && m_emissionRate > 0) {
        // Seconds between two particles, the inverse of the emission rate.
        float rate = 1.0f / m_emissionRate;
        // Time is saved up only while there is room, so a full emitter does not release a burst
        // once places become free.
        if (m_particles.size() < m_maxParticles) m_emitCounter += dt;
        // With 0.02 seconds per particle and 0.05 saved up, two particles are emitted and 0.01
        // carries over to the next step.
        while (m_particles.size() < m_maxParticles && m_emitCounter > rate) {
            addParticle();
            m_emitCounter -= rate;
        }
        m_elapsed += dt;
        if (m_duration != kDurationInfinity && m_duration < m_elapsed) stopSystem();
    }
    for (size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, so i stays put to process it next. This makes
            // removal cheap but changes the drawing order. p must not be used after the pop.
            m_particles[i] = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        if (m_mode == EmitterMode::Gravity) {
            // Accelerations relative to where the particle was emitted from.
            Vec2 rel = p.pos - p.startPos;
            // A particle still exactly at its origin has no outward direction, so only gravity
            // acts on it and the division by zero is avoided.
            float len = rel.length();
            Vec2 radial = len > 0 ? rel / len : Vec2(0, 0);
            // The radial direction turned by a quarter: (1, 0) becomes (0, 1).
            Vec2 tangential(-radial.y, radial.x);
            Vec2 accel = m_gravity + radial * p.radialAccel + tangential * p.tangentialAccel;
            // Velocity changes before position, so the new velocity already counts in this step;
            // swapping the lines would alter every path.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // Both signs are negative, so angle 0 with radius 10 places the particle at (-10, 0)
            // from its start.
            p.pos = p.startPos + Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    // Has to stay the last statement, since leaving the parent can drop the final reference and
    // destroy this node.
    if (!m_active && m_particles.empty() && m_autoRemove) removeFromParentAndCleanup(true);
}

void ParticleSystem::draw(DrawList& list, const AffineTransform& world, uint8_t displayedOpacity) {
    if (m_particles.empty()) return;
    Size texSize = m_texture ? m_texture->getContentSize() : Size();
    Rect texRect(0, 0, texSize.width, texSize.height);
    for (const Particle& p : m_particles) {
        if (p.size <= 0) continue;
        float half = p.size / 2;
        // Free particles are in world space; the others in this node's space.
        AffineTransform toWorld = m_positionType == PositionType::Free ? AffineTransform::identity() : world;
        // The quad below is centred on the particle's own origin, so this rotation turns it about
        // its middle before it is moved to p.pos.
        float rad = -p.rotation * kDegToRad;
        float cs = std::cos(rad), sn = std::sin(rad);
        AffineTransform local{cs, sn, -sn, cs, p.pos.x, p.pos.y};
        AffineTransform t = toWorld.concat(local);
        DrawQuad q;
        // Rounds to the nearest step, so 0.5 gives 128. The clamp comes first because a value
        // drifting slightly past 1 would wrap around in a uint8_t.
        auto c = [&](float v) { return uint8_t(std::lround(clamp01(v) * 255)); };
        // Particle alpha is scaled by the node's opacity: 128 with an opacity of 128 gives 64.
        Sprite::makeTexturedQuad(q, t, Rect(-half, -half, p.size, p.size), m_texture, texRect, false, false,
                                 Color3B{c(p.color.r), c(p.color.g), c(p.color.b)},
                                 uint8_t(unsigned(c(p.color.a)) * displayedOpacity / 255));
        if (!m_texture || m_texture->isEmpty()) q.kind = DrawQuad::Kind::Solid;
        q.node = this;
        list.add(q);
    }
}

}  // namespace tvo
