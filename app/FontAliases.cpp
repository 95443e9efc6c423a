#include "app/FontAliases.h"

#include "engine/FontResolver.h"
#include "engine/Log.h"

namespace {
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";
}

const std::vector<std::pair<std::string, std::string>>& fontAliasTable() {
    static const std::vector<std::pair<std::string, std::string>> table = {
        // List rows, names and records: a plain grotesque, readable at 16 to 30 points.
        {"fonts/Akzidenz Grotesk Light.ttf", kDejaVu + "DejaVuSans.ttf"},
        // Round values on the match and summary screens: even-width digits like a readout.
        {"fonts/digital-7.ttf", kDejaVu + "DejaVuSansMono-Bold.ttf"},
        // The gas percentage and the account boxes.
        {"Arial", kDejaVu + "DejaVuSans.ttf"},
        {"ARIAL", kDejaVu + "DejaVuSans.ttf"},
    };
    return table;
}

void registerFontAliases() {
    tvo::FontResolver* resolver = tvo::FontResolver::getInstance();
    for (const auto& [name, path] : fontAliasTable()) resolver->addAlias(name, path);
    static bool logged = false;
    if (!logged) {
        logged = true;
        tvo::log("FONTS: %zu font names resolve to DejaVu faces in %s", fontAliasTable().size(), kDejaVu.c_str());
    }
}
