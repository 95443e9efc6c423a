#include "engine/DrawList.h"

namespace tvo {

void DrawList::clear() {
    m_quads.clear();
    m_clips.clear();
}

void DrawList::add(const DrawQuad& quad) {
    m_quads.push_back(quad);
    if (hasClip()) {
        DrawQuad& q = m_quads.back();
        q.clip = quad.clipped ? quad.clip.intersection(currentClip()) : currentClip();
        q.clipped = true;
    }
}

void DrawList::pushClip(const Rect& designRect) {
    m_clips.push_back(hasClip() ? currentClip().intersection(designRect) : designRect);
}

void DrawList::popClip() {
    if (!m_clips.empty()) m_clips.pop_back();
}

}  // namespace tvo
