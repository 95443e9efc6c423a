// The draw list: everything a front end draws for one frame, in painter's order.
//
// The director rebuilds it after every frame step by visiting the running scene.
// Corners and clip rectangles are in design points (y up); a front end maps them
// to its window with the exact-fit transform. Tests inspect it directly.
#pragma once

#include <string>
#include <vector>

#include "Geometry.h"

namespace tvo {

class Texture2D;
class Node;

struct DrawQuad {
    enum class Kind {
        Textured,  // a rectangle of a texture
        Solid,     // a flat colour (colour layers, edit boxes)
        Text,      // a TTF text run the front end rasterises itself (font file, size, text)
    };
    Kind kind = Kind::Textured;
    // Corners in design points: bottom-left, bottom-right, top-right, top-left.
    Vec2 corners[4];
    // Sets the corners to a node-space rectangle taken through the node-to-world transform.
    void setCorners(const AffineTransform& world, const Rect& local);
    // Textured: the texture and the source rectangle in texture pixels (origin top-left of the
    // image). Flips are already applied by swapping the texture coordinates.
    const Texture2D* texture = nullptr;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    // Tint and opacity (already multiplied down the tree).
    Color4B color;
    // Text: resolved font file path, size in points, the text, horizontal alignment
    // (0 left, 1 centre, 2 right) inside the quad.
    std::string fontPath;
    float fontSize = 0;
    std::string text;
    int hAlign = 0;
    // Clipping: when set, nothing outside `clip` (design points, axis aligned) is drawn.
    bool clipped = false;
    Rect clip;
    // The node that emitted the quad (valid only during the frame; for tests and dumps).
    const Node* node = nullptr;
};

class DrawList {
public:
    void clear();
    void add(const DrawQuad& quad);
    const std::vector<DrawQuad>& quads() const { return m_quads; }
    size_t size() const { return m_quads.size(); }

    // Clip stack used while visiting: a pushed rectangle is intersected with the current one.
    void pushClip(const Rect& designRect);
    void popClip();
    bool hasClip() const { return !m_clips.empty(); }
    const Rect& currentClip() const { return m_clips.back(); }

private:
    std::vector<DrawQuad> m_quads;
    std::vector<Rect> m_clips;
};

}  // namespace tvo
