// Every file of the manifest is in the generated pack, where the game's search paths find it,
// with the size the manifest gives.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "PackFixture.h"
#include "app/FontAliases.h"
#include "app/SearchPaths.h"
#include "engine/FileUtils.h"
#include "engine/FontResolver.h"
#include "engine/Image.h"

using packtest::manifest;
using packtest::packPath;

namespace {

// Binary mode keeps byte counts and offsets exact. A file that cannot be opened gives an empty
// string and no error, so callers check what they get.
std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Builds the number from the lowest byte up: the bytes 44 AC 00 00 give 0x0000AC44, or 44100. Each
// char goes through uint8_t first, since a signed char of 0x80 or more would otherwise spread its
// sign over the upper bits. The caller must make sure that at + 3 lies inside the string.
uint32_t le32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}

}  // namespace

TEST(PackFiles, EveryPictureHasTheManifestSizeAtTwoPixelsPerPoint) {
    int pictures = 0;
    for (const auto& e : manifest().entries) {
        if (!e.isPicture()) continue;
        ++pictures;
        int w = 0, h = 0;
        ASSERT_TRUE(tvo::Image::readImageSize(packPath(e), w, h)) << packPath(e) << " (manifest line " << e.line << ")";
        // Adding 0.5 before the cut to int rounds to the nearest pixel: 10.3 points give 20.6,
        // then 21.
        EXPECT_EQ(w, int(e.widthPt * 2 + 0.5f)) << e.name;
        EXPECT_EQ(h, int(e.heightPt * 2 + 0.5f)) << e.name;
    }
    // The loop passes without a single check if no entry counts as a picture; this floor catches
    // that.
    EXPECT_GT(pictures, 150);
}

TEST(PackFiles, EveryNameResolvesThroughTheSearchPathsToItsOwnFolder) {
    tvo::FileUtils* files = tvo::FileUtils::getInstance();
    files->setResourceRoot(TORVALO_ASSET_DIR);
    files->setSearchPaths(gameSearchPaths());
    std::set<std::string> names;
    for (const auto& e : manifest().entries) {
        if (e.inCarServer()) continue;
        // Lookup goes by bare name without a folder, so two entries sharing a name could not both
        // be found.
        EXPECT_TRUE(names.insert(e.name).second) << e.name << " is listed twice";
        std::string full = files->fullPathForFilename(e.name);
        // Comparing whole paths also catches a file of the same name found in another folder.
        EXPECT_EQ(full, packPath(e)) << e.name;
    }
    files->clearRequestLog();
}

TEST(PackFiles, SoundsAreSixteenBitPcmWaveDataWhateverTheirName) {
    int sounds = 0;
    for (const auto& e : manifest().entries) {
        if (e.kind != "sound") continue;
        ++sounds;
        std::string wav = readFile(packPath(e));
        // Stops the test here because the reads below use fixed offsets up to byte 43.
        ASSERT_GT(wav.size(), 44u) << e.name;
        EXPECT_EQ(wav.compare(0, 4, "RIFF"), 0) << e.name;
        EXPECT_EQ(wav.compare(8, 8, "WAVEfmt "), 0) << e.name;
        // The RIFF size field leaves out its own four bytes and the four of the tag before it.
        EXPECT_EQ(le32(wav, 4), wav.size() - 8) << e.name;
        EXPECT_EQ(uint8_t(wav[20]), 1) << e.name << ": PCM";
        EXPECT_EQ(uint8_t(wav[34]), 16) << e.name << ": 16 bits";
        uint32_t rate = le32(wav, 24), bytes = le32(wav, 40);
        // The data must run to the end of the file, so a chunk after it fails here.
        EXPECT_EQ(bytes, wav.size() - 44) << e.name;
        // Two bytes per sample and one channel: at 22050 Hz a second takes 44100 bytes. A stereo
        // file would seem twice as long and miss the manifest's duration.
        double seconds = double(bytes) / (rate * 2);
        EXPECT_NEAR(seconds, e.paramFloat("dur"), 0.01) << e.name;
        // Not silence: some sample reaches a tenth of full scale.
        int16_t peak = 0;
        for (size_t i = 44; i + 1 < wav.size(); i += 2) {
            // The bytes are joined unsigned and only then read as signed: 80 F3 becomes 0xF380,
            // which is -3200.
            int16_t v = int16_t(uint16_t(uint8_t(wav[i])) | uint16_t(uint8_t(wav[i + 1])) << 8);
            peak = std::max<int16_t>(peak, int16_t(std::abs(v)));
        }
        EXPECT_GT(peak, 3200) << e.name;
    }
    EXPECT_EQ(sounds, 8);
}

TEST(PackFiles, DownloadableCarsAreServedAsTheDownloadAddressesExpect) {
    // Every garage tile marked for download has its three views below the two base folders,
    // and each decodes as PNG (the hub decodes the answer as PNG before storing it).
    int cars = 0;
    for (const auto& e : manifest().entries) {
        if (e.kind != "tile" || e.param("role") != "download") continue;
        ++cars;
        const std::string n = e.param("car");
        for (const std::string& rel : {"cars/front/FrontRightCar" + n + ".png", "cars/rear/RearRightCar" + n + ".png",
                                       "cars/rear/RearLeftCar" + n + ".png"}) {
            // The path is built by hand because the entry is the garage tile, not the car picture
            // being served.
            std::string path = std::string(TORVALO_CARSERVER_DIR) + "/" + rel;
            std::string bytes = readFile(path);
            tvo::Image image;
            std::string error;
            EXPECT_TRUE(
                image.initWithImageData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), {}, &error))
                << path << ": " << error;
        }
        // Downloaded pictures are never in the pack itself.
        EXPECT_EQ(manifest().find("RearLeftCar" + n + ".png"), nullptr) << n;
    }
    // An exact count, so adding or removing a download tile in the manifest means changing it here
    // too.
    EXPECT_EQ(cars, 22);
}

TEST(PackFiles, ShippedCarsHaveAllThreeViewsInThePack) {
    for (int car : {0, 4, 18, 22, 26})
        for (const char* view : {"FrontRightCar", "RearRightCar", "RearLeftCar"})
            EXPECT_NE(manifest().find(std::string(view) + std::to_string(car) + ".png"), nullptr) << view << car;
}

TEST(PackFiles, FontNamesResolveToDejaVuFacesWithoutCopies) {
    tvo::FileUtils::getInstance()->setResourceRoot(TORVALO_ASSET_DIR);
    tvo::FileUtils::getInstance()->setSearchPaths(gameSearchPaths());
    registerFontAliases();
    tvo::FontResolver* fonts = tvo::FontResolver::getInstance();
    std::set<std::string> names;
    for (const auto& [name, path] : fontAliasTable()) names.insert(name);
    // Comparing whole sets makes an added alias fail as well as a missing one. Case matters, so
    // both spellings of Arial are needed.
    EXPECT_EQ(names,
              (std::set<std::string>{"fonts/Akzidenz Grotesk Light.ttf", "fonts/digital-7.ttf", "Arial", "ARIAL"}));
    for (const auto& [name, path] : fontAliasTable()) {
        std::string resolved = fonts->resolve(name);
        EXPECT_EQ(resolved, path) << name;
        EXPECT_NE(resolved.find("/dejavu/DejaVu"), std::string::npos) << name;
        EXPECT_GT(fonts->measureText(resolved, 20, "Round 1/3").width, 20.0f) << name;
        // No file of a game font's name exists in the pack.
        EXPECT_EQ(manifest().find(name.substr(name.rfind('/') + 1)), nullptr) << name;
    }
    // The resolver is shared by the whole process, so the aliases would otherwise last into later
    // tests.
    tvo::FontResolver::getInstance()->removeAllAliases();
    tvo::FileUtils::getInstance()->clearRequestLog();
}
