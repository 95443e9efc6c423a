// One image placed in a layout file: its file reference and the designer's position and size.
#pragma once

#include <string>

#include "engine/Ref.h"

class GSLayoutItem : public tvo::Ref {
public:
    [[nodiscard]] static GSLayoutItem* create() { return tvo::createAutoreleased<GSLayoutItem>(); }
    // A new item held by the returned pointer (the pool lets go of its reference when it drains).
    [[nodiscard]] static tvo::RefPtr<GSLayoutItem> make() { return tvo::RefPtr<GSLayoutItem>(create()); }
    [[nodiscard]] bool init() { return true; }

    // Removes the two characters before the first backslash, the backslash and the character
    // after it; a path whose first backslash is missing or stands before index 2 is returned unchanged.
    std::string trimHead(std::string path) const;

    std::string imagePath;
    float top = 0;     // from the canvas top, downward positive
    float left = 0;
    float width = 0;   // read and kept, not used by the scene builder
    float height = 0;
};
