// Reads a designer layout file (XAML) into an ordered list of placed images.
//
// The walk is depth-first in document order from the first child of the root element;
// "Rectangle" and "ImageBrush" elements give their "Canvas.Left", "Canvas.Top", "Width",
// "Height" (read like atoi) and "ImageSource" to the pending item, and "ImageSource"
// commits it. A missing, unreadable or malformed file gives an empty list and a log line.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/Ref.h"
#include "layout/GSLayoutItem.h"

typedef struct _xmlNode xmlNode;

class GSLayoutParser {
public:
    GSLayoutParser();

    // Reads the named file (found through the search paths) and appends its items.
    void parseLayout(const char* fileName);
    // Parses layout text directly (used by parseLayout; tests feed fixtures through it too).
    void parseLayoutData(const char* data, size_t size);
    // The recursive walk over a chain of sibling nodes.
    void parseXML(xmlNode* node);

    std::vector<tvo::RefPtr<GSLayoutItem>> items;
    tvo::RefPtr<GSLayoutItem> pendingItem;
};
