#include "layout/GSLayoutItem.h"

std::string GSLayoutItem::trimHead(std::string path) const {
    const size_t backslash = path.find('\\');
    // Without a backslash at index 2 or later there is no drive prefix to cut.
    if (backslash == std::string::npos || backslash < 2) return path;
    path.erase(backslash - 2, 4);
    return path;
}
