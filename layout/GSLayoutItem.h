// One image placed in a layout file: its file reference and the designer's position and size.
#pragma once

#include <string>

#include "engine/Ref.h"

class GSLayoutItem : public tvo::Ref {
public:
    [[nodiscard]] static GSLayoutItem* create() { return tvo::createAutoreleased<GSLayoutItem>(); }
    // A new item held only by the returned pointer (no autorelease pool involved: the layout parser
    // also runs where no frame step drains the pool).
    [[nodiscard]] static tvo::RefPtr<GSLayoutItem> make() {
        tvo::RefPtr<GSLayoutItem> item(new GSLayoutItem());
        item->release();
        return item;
    }
    [[nodiscard]] bool init() { return true; }

    // Removes the two characters before the first backslash, the backslash and the character
    // after it; a path whose first backslash is missing or stands before index 2 is returned unchanged.
    std::string trimHead(std::string path) const;

    std::string imagePath;
    float top = 0;  // from the canvas top, downward positive
    float left = 0;
    float width = 0;  // read and kept, not used by the scene builder
    float height = 0;
};
