// XML property lists (read with libxml2): dict, array, string, integer, real, true/false, date and
// data become a PlistValue tree.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tvo {

class PlistValue {
public:
    enum class Type { Null, Dict, Array, String, Integer, Real, Bool, Data, Date };

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }

    static PlistValue makeDict();
    static PlistValue makeArray();
    static PlistValue makeString(std::string s);
    static PlistValue makeInteger(int64_t v);
    static PlistValue makeReal(double v);
    static PlistValue makeBool(bool v);
    static PlistValue makeData(std::vector<uint8_t> bytes);
    static PlistValue makeDate(std::string iso);

    // Conversions: numbers convert between each other, strings are parsed like atof/atoi,
    // booleans are 0/1; anything else gives the default.
    std::string asString(const std::string& def = "") const;
    int64_t asInteger(int64_t def = 0) const;
    double asReal(double def = 0) const;
    float asFloat(float def = 0) const { return float(asReal(def)); }
    bool asBool(bool def = false) const;
    const std::vector<uint8_t>& asData() const { return m_data; }

    // Dict access; a missing key gives a Null value.
    const PlistValue& operator[](const std::string& key) const;
    bool has(const std::string& key) const;
    const std::map<std::string, PlistValue>& dict() const { return m_dict; }
    std::map<std::string, PlistValue>& dict() { return m_dict; }
    // Array access; out of range gives a Null value.
    const PlistValue& operator[](size_t index) const;
    const std::vector<PlistValue>& array() const { return m_array; }
    std::vector<PlistValue>& array() { return m_array; }
    size_t size() const;

private:
    Type m_type = Type::Null;
    std::string m_string;  // String, Date, and the text of Integer / Real
    int64_t m_int = 0;
    double m_real = 0;
    bool m_bool = false;
    std::vector<uint8_t> m_data;
    std::map<std::string, PlistValue> m_dict;
    std::vector<PlistValue> m_array;
};

// Parses an XML plist document. Network access and entity expansion are off; nesting deeper than
// 64 levels is refused. On failure `out` is Null and `error` says why.
bool parsePlist(const std::string& xml, PlistValue& out, std::string* error = nullptr);
// Reads the file (bare names through FileUtils) and parses it.
bool parsePlistFile(const std::string& file, PlistValue& out, std::string* error = nullptr);

}  // namespace tvo
