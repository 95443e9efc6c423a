/*
 * Reads a layout file into memory, parses it with libxml2 and turns the matching elements into
 * items. parseLayout finds and loads the file, then hands the bytes to parseLayoutData, which
 * builds the tree and starts the recursive parseXML. The recursion shares pendingItem: attributes
 * gather there until an image source moves it into items. Results are appended, so a parser used
 * for two layouts holds the items of both.
 */
#include "layout/GSLayoutParser.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

// The libxml2 version the layout reader was written for.
constexpr int kLibxmlVersion = 20703;
// Layout files hold tens of images; anything far larger is not one of ours.
constexpr long kMaxLayoutBytes = 8L << 20;

// The attribute text as atoi reads it: leading white space, a sign, digits; none gives 0.
float layoutNumber(const std::string& text) {
    errno = 0;
    long v = std::strtol(text.c_str(), nullptr, 10);
    // Clamped before the narrowing cast: with a 64-bit long, "3000000000" becomes 2147483647
    // instead of wrapping. Parsing stops at the first non-digit, so "12.7" gives 12.
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return static_cast<float>(static_cast<int>(v));
}

// Text and comment nodes sit in the same sibling chains, so the node type is tested before the
// name. The comparison is case-sensitive.
bool isPlacedImageElement(const xmlNode* node) {
    if (node->type != XML_ELEMENT_NODE || !node->name) return false;
    const char* name = reinterpret_cast<const char*>(node->name);
    return std::strcmp(name, "Rectangle") == 0 || std::strcmp(name, "ImageBrush") == 0;
}

// The attribute's text with entity references substituted.
std::string attributeText(xmlAttr* attr) {
    // libxml2 returns an allocated copy that the caller must free, or null; the text is copied
    // into the string before that happens.
    xmlChar* value = xmlNodeListGetString(attr->doc, attr->children, 1);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

}  // namespace

// An item is pending from the start, so parseXML can write to it without a null check.
GSLayoutParser::GSLayoutParser() : pendingItem(GSLayoutItem::make()) {}

void GSLayoutParser::parseLayout(const char* fileName) {
    const std::string path = tvo::FileUtils::getInstance()->fullPathForFilename(fileName ? fileName : "");
    if (path.empty()) {
        tvo::log("LAYOUT: cannot find '%s'", fileName ? fileName : "");
        return;
    }
    xmlCheckVersion(kLibxmlVersion);

    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        tvo::log("LAYOUT: cannot open '%s'", path.c_str());
        return;
    }
    std::string bytes;
    bool readOk = std::fseek(file, 0, SEEK_END) == 0;
    long size = readOk ? std::ftell(file) : -1;
    // The size limit is tested before the buffer is allocated, and the rewind is part of the same
    // condition. An empty file passes with size 0 and is then rejected by the XML parser.
    if (size < 0 || size > kMaxLayoutBytes || std::fseek(file, 0, SEEK_SET) != 0) {
        readOk = false;
    } else {
        bytes.resize(static_cast<size_t>(size));
        readOk = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (!readOk) {
        tvo::log("LAYOUT: cannot read '%s'", path.c_str());
        return;
    }
    parseLayoutData(bytes.data(), bytes.size());
}

void GSLayoutParser::parseLayoutData(const char* data, size_t size) {
    // xmlReadMemory takes an int length, so a larger size is refused here rather than truncated by
    // the cast.
    xmlDocPtr doc = size <= static_cast<size_t>(INT_MAX)
                        ? xmlReadMemory(data, static_cast<int>(size), "noname.xml", nullptr, 0)
                        : nullptr;
    if (!doc) {
        tvo::log("LAYOUT: cannot parse the layout: not well-formed XML");
    } else {
        // The document's first node must be the root element; the walk starts at its first child.
        xmlNode* first = doc->children;
        if (first && first->type == XML_ELEMENT_NODE && first->children) parseXML(first->children);
        xmlFreeDoc(doc);
    }
    // Drops attributes that no image source committed; otherwise they would carry over into the
    // first item of the next parse.
    pendingItem = GSLayoutItem::make();
    xmlCleanupParser();
}

// An element's attributes are read before its children, so a Rectangle with Canvas.Left 10 and
// Canvas.Top 20 around an ImageBrush with an ImageSource gives one item at left 10, top 20.
void GSLayoutParser::parseXML(xmlNode* node) {
    tvo::log("parse xml 1");
    for (xmlNode* cur = node; cur; cur = cur->next) {
        tvo::log("parse xml 2");
        if (isPlacedImageElement(cur)) {
            tvo::log("parse xml 3");
            // Attributes are visited in document order, and the order matters: one that follows
            // ImageSource is written to the next pending item, not to the one just committed.
            for (xmlAttr* attr = cur->properties; attr; attr = attr->next) {
                tvo::log("parse xml 4");
                const char* name = reinterpret_cast<const char*>(attr->name);
                if (std::strcmp(name, "Canvas.Left") == 0) {
                    pendingItem->left = layoutNumber(attributeText(attr));
                } else if (std::strcmp(name, "Canvas.Top") == 0) {
                    pendingItem->top = layoutNumber(attributeText(attr));
                } else if (std::strcmp(name, "Width") == 0) {
                    pendingItem->width = layoutNumber(attributeText(attr));
                } else if (std::strcmp(name, "Height") == 0) {
                    pendingItem->height = layoutNumber(attributeText(attr));
                } else if (std::strcmp(name, "ImageSource") == 0) {
                    pendingItem->imagePath = pendingItem->trimHead(attributeText(attr));
                    // The list shares the item by reference, so a new pending item must replace it
                    // at once, or later attributes would change the committed one.
                    items.push_back(pendingItem);
                    pendingItem = GSLayoutItem::make();
                }
                tvo::log("parse xml 5");
            }
        }
        // Descends into elements of every name, since images may be nested inside elements that
        // give no item themselves.
        if (cur->children) parseXML(cur->children);
    }
}
