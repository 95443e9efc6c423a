// Reference counting for engine objects.
//
// Every engine object derives from Ref. `create()` functions return an object
// with a reference count of one that has been handed to the autorelease pool:
// unless someone retains it (adding a node to a parent does), it is released
// when the pool is drained at the end of the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tvo {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    // Hands one reference to the current autorelease pool; returns this.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return m_refCount; }

protected:
    Ref() = default;

private:
    unsigned int m_refCount = 1;
};

// Holds the objects given to `autorelease()` until `drain()` releases them.
// The director drains it after every frame.
class AutoreleasePool {
public:
    static AutoreleasePool& current();
    void add(Ref* object);
    void drain();
    size_t size() const { return m_objects.size(); }
    bool contains(const Ref* object) const;

private:
    std::vector<Ref*> m_objects;
};

// Owning smart pointer for engine objects held outside the scene graph (a list of nodes a layer
// keeps is a std::vector of these). It converts to the plain pointer, so such a list reads like a
// list of plain pointers.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : m_p(p) {
        if (m_p) m_p->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.m_p) {}
    RefPtr(RefPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    ~RefPtr() {
        if (m_p) m_p->release();
    }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(m_p, o.m_p);
        return *this;
    }
    T* get() const { return m_p; }
    operator T*() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void reset(T* p = nullptr) { RefPtr(p).swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(m_p, o.m_p); }

private:
    T* m_p = nullptr;
};

// The one way engine objects are made: every `create()` goes through here. It allocates a T, runs
// its initialiser and hands the object to the autorelease pool. One failure policy everywhere: an
// initialiser answers false only when its arguments cannot make a usable object (input from
// outside that is missing or bad, such as a picture file, gives an empty object and a log line
// instead); the object is then deleted and nullptr returned.
//
// createAutoreleasedWith takes the initialiser as a callable on the new object, for initialisers
// not named init.
template <class T, class Initialiser>
[[nodiscard]] T* createAutoreleasedWith(Initialiser&& initialise) {
    T* object = new T();
    if (!initialise(*object)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

// The common case: the initialiser is init(args...).
template <class T, class... Args>
[[nodiscard]] T* createAutoreleased(Args&&... args) {
    return createAutoreleasedWith<T>([&](T& object) { return object.init(std::forward<Args>(args)...); });
}

}  // namespace tvo
