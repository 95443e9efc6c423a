#include "engine/Ref.h"

#include <algorithm>

#include "engine/Log.h"

namespace tvo {

Ref::~Ref() = default;

void Ref::retain() { ++m_refCount; }

void Ref::release() {
    if (m_refCount == 0) {
        log("REF: release of an object that is already free");
        return;
    }
    if (--m_refCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::current() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Ref* object) { m_objects.push_back(object); }

void AutoreleasePool::drain() {
    // Freeing an object may hand more objects to the pool (a node's removed children); keep going
    // until it stays empty.
    while (!m_objects.empty()) {
        std::vector<Ref*> batch;
        batch.swap(m_objects);
        for (Ref* object : batch) object->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

}  // namespace tvo
