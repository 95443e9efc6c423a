// The generated pack and its manifest, shared by the asset tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Manifest.h"

namespace packtest {

// Loaded on first use and then shared. After a failed load the flag stays false, so each later
// call tries again and reports the failure in its own test.
inline const assetgen::Manifest& manifest() {
    static assetgen::Manifest m;
    static bool loaded = false;
    if (!loaded) {
        std::string error;
        loaded = assetgen::loadManifest(ASSETGEN_MANIFEST, m, &error);
        EXPECT_TRUE(loaded) << error;
    }
    return m;
}

inline std::string packPath(const assetgen::ManifestEntry& e) {
    // The folder's prefix is swapped for the server directory: "@carserver/cars/front" ends up as
    // cars/front below it.
    if (e.inCarServer())
        return std::string(TORVALO_CARSERVER_DIR) + "/" + e.folder.substr(std::string("@carserver/").size()) + "/" +
               e.name;
    return std::string(TORVALO_ASSET_DIR) + "/" + e.folder + "/" + e.name;
}

inline const assetgen::ManifestEntry& entry(const std::string& name) {
    const assetgen::ManifestEntry* e = manifest().find(name);
    // A static blank entry keeps the returned reference valid after the failure is recorded.
    if (!e) {
        ADD_FAILURE() << name << " is not in the manifest";
        static assetgen::ManifestEntry none;
        return none;
    }
    return *e;
}

}  // namespace packtest
