/*
 * Reads XML property lists with libxml2 into a tree of PlistValue and gives forgiving access to
 * it. parsePlistFile reads the file and reuses the stored tree if the bytes are unchanged;
 * otherwise parsePlist checks the document and convert walks its elements recursively. Parsing is
 * strict and stops at the first error, leaving a null value in the output and a message if the
 * caller passed a place for one. Reading is lenient: a failed lookup gives a shared null value,
 * and the as... methods convert between types or return the caller's default.
 */
#include "engine/Plist.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <strings.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/FileUtils.h"

namespace tvo {

namespace {

// Truncates toward zero into the int64 range; NaN gives 0.
int64_t clampedInteger(double v) {
    // NaN has to be caught first, since it fails both comparisons below and would reach the cast,
    // which is undefined for it.
    if (std::isnan(v)) return 0;
    // This literal rounds up to 2^63 as a double, the first value that no longer fits, so >= is
    // the right test. Infinity ends here too.
    if (v >= 9223372036854775807.0) return INT64_MAX;
    if (v <= -9223372036854775808.0) return INT64_MIN;
    return int64_t(v);
}

// One shared null value lets the lookup operators return a reference even when they find nothing.
const PlistValue& nullValue() {
    static const PlistValue v;
    return v;
}

// The element's own text and CDATA, without expanding entity references: a document cannot make a
// small file grow into a huge string.
std::string nodeText(xmlNode* node) {
    std::string text;
    // Looks at direct children only and joins the pieces, so text "a" followed by CDATA "b" gives
    // "ab". Text inside nested elements is left out.
    for (xmlNode* c = node->children; c; c = c->next) {
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
            text += reinterpret_cast<const char*>(c->content);
    }
    return text;
}

bool isElement(xmlNode* n) { return n && n->type == XML_ELEMENT_NODE; }

// Accepts null and non-element nodes and gives false for them, so callers need no check of their
// own.
bool named(xmlNode* n, const char* name) {
    return isElement(n) && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// Text of nothing but whitespace becomes empty, which convert then rejects for numbers.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Collects 6 bits per character and emits a byte whenever 8 are ready. "TWE=" brings 18 bits,
// giving the bytes 0x4D and 0x61 with 2 bits left over and dropped. Padding and whitespace are
// skipped wherever they occur, so missing padding is accepted; another character outside the
// alphabet fails the decode.
bool base64Decode(const std::string& in, std::vector<uint8_t>& out) {
    out.clear();
    uint32_t acc = 0;
    int bits = 0;
    for (char c : in) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=' || c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        else
            return false;
        // Old bits run off the top of the unsigned accumulator without harm, as at most 12 low
        // bits are ever pending.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t((acc >> bits) & 0xFF));
        }
    }
    return true;
}

// Bounds the recursion in convert, and with it the stack a deeply nested document can use.
constexpr int kMaxDepth = 64;
// 64 MiB is well below INT_MAX, which the cast to int in parsePlist depends on.
constexpr size_t kMaxDocumentBytes = size_t(64) << 20;

// Handles one element and calls itself for children with depth + 1. The top element has depth 0,
// so depth 64 still passes and 65 fails. After a failure out may hold a partial tree, which
// parsePlist throws away.
bool convert(xmlNode* node, PlistValue& out, int depth, std::string& error) {
    if (depth > kMaxDepth) {
        error = "nesting deeper than 64 levels";
        return false;
    }
    const char* name = reinterpret_cast<const char*>(node->name);
    if (named(node, "dict")) {
        out = PlistValue::makeDict();
        for (xmlNode* c = node->children; c; c = c->next) {
            if (!isElement(c)) continue;
            if (!named(c, "key")) {
                error = std::string("expected <key> in <dict>, found <") + reinterpret_cast<const char*>(c->name) +
                        "> (line " + std::to_string(c->line) + ")";
                return false;
            }
            std::string key = nodeText(c);
            // The value is the next element after the key; whitespace and comments between them
            // are skipped. Two keys in a row fail, because the second is then converted as a value
            // and <key> is not a value element.
            xmlNode* v = c->next;
            while (v && !isElement(v)) v = v->next;
            if (!v) {
                error = "key '" + key + "' has no value";
                return false;
            }
            PlistValue value;
            if (!convert(v, value, depth + 1, error)) return false;
            // When a key occurs twice, the later value replaces the earlier one.
            out.dict()[key] = std::move(value);
            // Moves on to the value so that the loop step goes past it; otherwise the value would
            // be examined as the next key and rejected.
            c = v;
        }
        return true;
    }
    if (named(node, "array")) {
        out = PlistValue::makeArray();
        for (xmlNode* c = node->children; c; c = c->next) {
            if (!isElement(c)) continue;
            PlistValue value;
            if (!convert(c, value, depth + 1, error)) return false;
            out.array().push_back(std::move(value));
        }
        return true;
    }
    // Not trimmed, unlike numbers and dates: whitespace belongs to the string.
    if (named(node, "string")) {
        out = PlistValue::makeString(nodeText(node));
        return true;
    }
    if (named(node, "integer")) {
        std::string t = trim(nodeText(node));
        char* end = nullptr;
        // Numbers beyond the long long range are clamped to its limits by strtoll rather than
        // rejected.
        long long v = std::strtoll(t.c_str(), &end, 10);
        // The end pointer must reach the terminator, so "12px" is an error. Empty text needs its
        // own test, since there the end pointer is at the terminator as well.
        if (t.empty() || *end != 0) {
            error = "bad <integer> '" + t + "' (line " + std::to_string(node->line) + ")";
            return false;
        }
        out = PlistValue::makeInteger(v);
        return true;
    }
    if (named(node, "real")) {
        std::string t = trim(nodeText(node));
        char* end = nullptr;
        // strtod also accepts "nan" and "inf", so code that reads reals has to cope with such
        // values, as clampedInteger does.
        double v = std::strtod(t.c_str(), &end);
        if (t.empty() || *end != 0) {
            error = "bad <real> '" + t + "' (line " + std::to_string(node->line) + ")";
            return false;
        }
        out = PlistValue::makeReal(v);
        return true;
    }
    if (named(node, "true") || named(node, "false")) {
        out = PlistValue::makeBool(named(node, "true"));
        return true;
    }
    if (named(node, "data")) {
        std::vector<uint8_t> bytes;
        if (!base64Decode(nodeText(node), bytes)) {
            error = "bad base64 in <data> (line " + std::to_string(node->line) + ")";
            return false;
        }
        out = PlistValue::makeData(std::move(bytes));
        return true;
    }
    // The date stays as text and its format is not checked.
    if (named(node, "date")) {
        out = PlistValue::makeDate(trim(nodeText(node)));
        return true;
    }
    error = std::string("unknown element <") + name + "> (line " + std::to_string(node->line) + ")";
    return false;
}

}  // namespace

// The make functions set the type tag together with the one member that belongs to it. The
// accessors trust the tag alone, so the two must be set together.
PlistValue PlistValue::makeDict() {
    PlistValue v;
    v.m_type = Type::Dict;
    return v;
}
PlistValue PlistValue::makeArray() {
    PlistValue v;
    v.m_type = Type::Array;
    return v;
}
PlistValue PlistValue::makeString(std::string s) {
    PlistValue v;
    v.m_type = Type::String;
    v.m_string = std::move(s);
    return v;
}
PlistValue PlistValue::makeInteger(int64_t i) {
    PlistValue v;
    v.m_type = Type::Integer;
    v.m_int = i;
    return v;
}
PlistValue PlistValue::makeReal(double d) {
    PlistValue v;
    v.m_type = Type::Real;
    v.m_real = d;
    return v;
}
PlistValue PlistValue::makeBool(bool b) {
    PlistValue v;
    v.m_type = Type::Bool;
    v.m_bool = b;
    return v;
}
PlistValue PlistValue::makeData(std::vector<uint8_t> bytes) {
    PlistValue v;
    v.m_type = Type::Data;
    v.m_data = std::move(bytes);
    return v;
}
PlistValue PlistValue::makeDate(std::string iso) {
    PlistValue v;
    v.m_type = Type::Date;
    v.m_string = std::move(iso);
    return v;
}

// Strings and dates share m_string. Null, containers and data have no text form and give def.
std::string PlistValue::asString(const std::string& def) const {
    switch (m_type) {
        case Type::String:
        case Type::Date: return m_string;
        case Type::Integer: return std::to_string(m_int);
        case Type::Real: {
            char buf[64];
            // 17 significant digits are enough to restore the same double, at the price of output
            // such as 0.10000000000000001 for 0.1.
            std::snprintf(buf, sizeof buf, "%.17g", m_real);
            return buf;
        }
        case Type::Bool: return m_bool ? "true" : "false";
        default: return def;
    }
}

// Reals are cut toward zero, so -2.9 gives -2. A string counts up to its first non-digit: "12px"
// gives 12, and "abc" gives 0 rather than def.
int64_t PlistValue::asInteger(int64_t def) const {
    switch (m_type) {
        case Type::Integer: return m_int;
        case Type::Real: return clampedInteger(m_real);
        case Type::Bool: return m_bool ? 1 : 0;
        case Type::String: return std::strtoll(m_string.c_str(), nullptr, 10);  // clamps on overflow
        default: return def;
    }
}

// Integers beyond 2^53 may lose their lowest digits as a double. A string that does not start with
// a number gives 0, not def.
double PlistValue::asReal(double def) const {
    switch (m_type) {
        case Type::Integer: return double(m_int);
        case Type::Real: return m_real;
        case Type::Bool: return m_bool ? 1 : 0;
        case Type::String: return std::strtod(m_string.c_str(), nullptr);
        default: return def;
    }
}

// For strings, "true" and "yes" in either case or a leading nonzero number count as true; other
// text is false and does not give def.
bool PlistValue::asBool(bool def) const {
    switch (m_type) {
        case Type::Bool: return m_bool;
        case Type::Integer: return m_int != 0;
        case Type::Real: return m_real != 0;
        case Type::String:
            return strcasecmp(m_string.c_str(), "true") == 0 || strcasecmp(m_string.c_str(), "yes") == 0 ||
                   std::atoi(m_string.c_str()) != 0;
        default: return def;
    }
}

// A missing key or a value that is not a dictionary gives the null value, so a chain such as
// root["a"]["b"] can be written without checking each step.
const PlistValue& PlistValue::operator[](const std::string& key) const {
    if (m_type != Type::Dict) return nullValue();
    auto it = m_dict.find(key);
    return it == m_dict.end() ? nullValue() : it->second;
}

// Tells a missing key apart from a stored value, which operator[] alone does not report.
bool PlistValue::has(const std::string& key) const { return m_type == Type::Dict && m_dict.count(key) > 0; }

// An index past the end gives the null value instead of failing.
const PlistValue& PlistValue::operator[](size_t index) const {
    if (m_type != Type::Array || index >= m_array.size()) return nullValue();
    return m_array[index];
}

// Counts the entries of a container; strings and data report 0, not their length.
size_t PlistValue::size() const {
    if (m_type == Type::Dict) return m_dict.size();
    if (m_type == Type::Array) return m_array.size();
    return 0;
}

bool parsePlist(const std::string& xml, PlistValue& out, std::string* error) {
    out = PlistValue();
    std::string err;
    // Checked before parsing because the length is cast to int for libxml2.
    if (xml.size() > kMaxDocumentBytes) {
        if (error) *error = "document larger than 64 MiB";
        return false;
    }
    // No network, no entity substitution, no DTD loading: the document's own bytes only.
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), "plist.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        if (error) *error = "not well-formed XML";
        return false;
    }
    xmlNode* root = xmlDocGetRootElement(doc);
    bool ok = false;
    if (!root || !named(root, "plist")) {
        err = "the root element is not <plist>";
    } else {
        // Only the first element inside <plist> is converted; elements after it are ignored.
        xmlNode* top = root->children;
        while (top && !isElement(top)) top = top->next;
        if (!top) {
            err = "empty <plist>";
        } else {
            ok = convert(top, out, 0, err);
        }
    }
    // The tree can go here because convert has copied names and text into its own strings, error
    // messages included.
    xmlFreeDoc(doc);
    if (!ok) {
        out = PlistValue();
        if (error) *error = err;
    }
    return ok;
}

// The file is read on every call, so an edited file is noticed; only the XML parsing is saved.
bool parsePlistFile(const std::string& file, PlistValue& out, std::string* error) {
    std::string text;
    if (!FileUtils::getInstance()->getContents(file, text)) {
        out = PlistValue();
        if (error) *error = "cannot read '" + file + "'";
        return false;
    }
    // A scene that comes back (a particle effect every stop) reads the same file again: a file
    // whose bytes are those parsed last time gets a copy of that tree instead of a new XML parse.
    struct Parsed {
        // The whole text is kept and compared, so a match is exact.
        std::string text;
        PlistValue value;
    };
    static std::map<std::string, Parsed> parsed;
    constexpr size_t kMaxParsed = 32;
    auto it = parsed.find(file);
    if (it != parsed.end() && it->second.text == text) {
        out = it->second.value;
        return true;
    }
    if (!parsePlist(text, out, error)) return false;
    // A full cache is emptied completely instead of dropping one entry, which limits memory
    // without tracking use.
    if (parsed.size() >= kMaxParsed) parsed.clear();
    // Reached only after a successful parse, so a broken file is parsed again and reports its
    // error each time.
    parsed[file] = Parsed{std::move(text), out};
    return true;
}

}  // namespace tvo
