// One finger on the screen, in design points (y up), as the dispatcher delivers it.
#pragma once

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace tvo {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class Touch : public Ref {
public:
    enum class DispatchMode { AllAtOnce, OneByOne };

    Touch(int id, const Vec2& location) : m_id(id), m_start(location), m_previous(location), m_location(location) {}

    int getID() const { return m_id; }
    Vec2 getLocation() const { return m_location; }
    Vec2 getPreviousLocation() const { return m_previous; }
    Vec2 getStartLocation() const { return m_start; }
    Vec2 getDelta() const { return m_location - m_previous; }

    // Called by the dispatcher when the finger moves.
    void moveTo(const Vec2& location) {
        m_previous = m_location;
        m_location = location;
    }

private:
    int m_id;
    Vec2 m_start, m_previous, m_location;
};

// Passed along with touches; carries nothing.
class Event {};

}  // namespace tvo
