/*
 * Turns a player's name into a coloured disc with a letter on it, without storing anything per
 * player. One white disc picture is computed pixel by pixel, kept in the texture cache and shared
 * by the disc sprites, which are tinted afterwards. A caller makes the sprite with createDisc and
 * then calls show whenever the name changes.
 */
#include "menus/MatchAvatarBadge.h"

#include <cctype>
#include <cmath>
#include <vector>

#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/Utf8.h"

using namespace tvo;

namespace {
const char* const kDiscKey = "match-avatar-disc";

// Saturated, darkish colours the white letter reads well on.
const Color3B kPalette[] = {{198, 40, 40}, {173, 20, 87}, {106, 27, 154}, {40, 53, 147}, {21, 101, 192}, {0, 131, 143},
                            {46, 125, 50}, {85, 139, 47}, {239, 108, 0},  {216, 67, 21}, {93, 64, 55},   {69, 90, 100}};

// A white disc with a soft edge, tinted per player.
Texture2D* discTexture() {
    TextureCache* cache = TextureCache::getInstance();
    if (Texture2D* cached = cache->textureForKey(kDiscKey)) return cached;
    const int size = MatchAvatarBadge::kDiscSize;
    std::vector<uint8_t> rgba(size_t(size) * size * 4, 255);
    // For a size of 72 the centre is 35.5 and the radius 35. Alpha is 1 up to a distance of 34.5,
    // 0.5 at 35 and 0 from 35.5, which gives an edge one pixel wide.
    const float centre = (size - 1) / 2.0f, radius = size / 2.0f - 1;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(float(x) - centre, float(y) - centre);
            const float alpha = std::fmin(1.0f, std::fmax(0.0f, radius - d + 0.5f));
            rgba[(size_t(y) * size + size_t(x)) * 4 + 3] = uint8_t(alpha * 255);
        }
    RefPtr<Image> image(Image::create());
    if (!image || !image->initWithRawData(std::move(rgba), size, size)) return nullptr;
    return cache->addImage(image.get(), kDiscKey);
}
}  // namespace

// Reordering or resizing kPalette changes players' colours. An empty name leaves the starting
// hash, which modulo 12 gives entry 1.
Color3B MatchAvatarBadge::colourOf(const std::string& name) {
    // FNV-1a: stable across devices and runs, unlike std::hash.
    uint32_t hash = 2166136261u;
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    return kPalette[hash % (sizeof kPalette / sizeof kPalette[0])];
}

std::string MatchAvatarBadge::initialOf(const std::string& name) {
    std::string first = utf8::prefix(name, 1);
    if (first.empty()) return "?";
    // Only a single-byte letter is capitalised; changing one byte of a longer UTF-8 character
    // would corrupt it.
    if (first.size() == 1) first[0] = char(std::toupper(static_cast<unsigned char>(first[0])));
    return first;
}

Sprite* MatchAvatarBadge::createDisc() {
    Texture2D* texture = discTexture();
    return texture ? Sprite::createWithTexture(texture) : Sprite::create();
}

void MatchAvatarBadge::show(Sprite* disc, LabelTTF* initial, const std::string& name) {
    if (disc) {
        disc->setColor(colourOf(name));
        disc->setVisible(true);
    }
    if (initial) {
        initial->setString(initialOf(name));
        initial->setColor(Color3B::WHITE);
    }
}
