/*
 * Keeps the game's progress in class-wide fields and moves them to and from one fixed-size file.
 * The table kFields gives the kind, count and address of each field in file order, and
 * setDefaults, encode and decode all walk it, so they agree on the layout. The first Inst() sets
 * the defaults and reads the file over them. saveGame() encodes the fields, skips the write when
 * the file already holds those bytes, and marks a failed write as pending for writePendingSave()
 * to retry.
 */
#include "state/ZUV_SaveAndroid.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/FileUtils.h"
#include "engine/Log.h"

// Without an initialiser these start at zero; the empty times become infinity only when
// setDefaults() runs.
float ZUV_SaveAndroid::maComponentTimes[6];
float ZUV_SaveAndroid::maPitStopTimes[10];
float ZUV_SaveAndroid::maSkillJackTimes[4];
float ZUV_SaveAndroid::maSkillTireTimes[4];
float ZUV_SaveAndroid::maSkillFuelTimes[4];
int32_t ZUV_SaveAndroid::maUnlockedcars[50];
int32_t ZUV_SaveAndroid::maNewCars[50];
int32_t ZUV_SaveAndroid::maCarsDone[50];
int32_t ZUV_SaveAndroid::nCarType;
bool ZUV_SaveAndroid::bIsSoundOn = true;
bool ZUV_SaveAndroid::bIsFirstPlay;
float ZUV_SaveAndroid::bestOnlineScores[7];
int32_t ZUV_SaveAndroid::nPit11Secs3InARow;
int32_t ZUV_SaveAndroid::nPit15Secs5InARow;
int32_t ZUV_SaveAndroid::nPit12Secs5InARow;
int32_t ZUV_SaveAndroid::nCompletedPit;
int32_t ZUV_SaveAndroid::nGCWin;
bool ZUV_SaveAndroid::bSkillGasDone;
bool ZUV_SaveAndroid::bSkillJackDone;
bool ZUV_SaveAndroid::bSkillTiresDone;
int32_t ZUV_SaveAndroid::nCarP1;
int32_t ZUV_SaveAndroid::nCarP2;
int32_t ZUV_SaveAndroid::nNightRacer;
int32_t ZUV_SaveAndroid::nNextScene;
bool ZUV_SaveAndroid::s_pending = false;
int ZUV_SaveAndroid::s_failedSaves = 0;

namespace {

ZUV_SaveAndroid* g_instance = nullptr;

enum class Kind { Float, Int, Byte };

// One field of the file: what it holds, how many values, where they live.
struct Field {
    Kind kind;
    size_t count;
    // Untyped, so kind has to match the real element type: setDefaults, encode and decode cast by
    // it.
    void* data;
};

// The 24 fields in file order.
const Field kFields[] = {
    {Kind::Float, 6, ZUV_SaveAndroid::maComponentTimes},
    {Kind::Float, 10, ZUV_SaveAndroid::maPitStopTimes},
    {Kind::Float, 4, ZUV_SaveAndroid::maSkillJackTimes},
    {Kind::Float, 4, ZUV_SaveAndroid::maSkillTireTimes},
    {Kind::Float, 4, ZUV_SaveAndroid::maSkillFuelTimes},
    {Kind::Int, 50, ZUV_SaveAndroid::maUnlockedcars},
    {Kind::Int, 50, ZUV_SaveAndroid::maNewCars},
    {Kind::Int, 50, ZUV_SaveAndroid::maCarsDone},
    {Kind::Int, 1, &ZUV_SaveAndroid::nCarType},
    {Kind::Byte, 1, &ZUV_SaveAndroid::bIsSoundOn},
    {Kind::Byte, 1, &ZUV_SaveAndroid::bIsFirstPlay},
    {Kind::Float, 7, ZUV_SaveAndroid::bestOnlineScores},
    {Kind::Int, 1, &ZUV_SaveAndroid::nPit11Secs3InARow},
    {Kind::Int, 1, &ZUV_SaveAndroid::nPit15Secs5InARow},
    {Kind::Int, 1, &ZUV_SaveAndroid::nPit12Secs5InARow},
    {Kind::Int, 1, &ZUV_SaveAndroid::nCompletedPit},
    {Kind::Int, 1, &ZUV_SaveAndroid::nGCWin},
    {Kind::Byte, 1, &ZUV_SaveAndroid::bSkillGasDone},
    {Kind::Byte, 1, &ZUV_SaveAndroid::bSkillJackDone},
    {Kind::Byte, 1, &ZUV_SaveAndroid::bSkillTiresDone},
    {Kind::Int, 1, &ZUV_SaveAndroid::nCarP1},
    {Kind::Int, 1, &ZUV_SaveAndroid::nCarP2},
    {Kind::Int, 1, &ZUV_SaveAndroid::nNightRacer},
    {Kind::Int, 1, &ZUV_SaveAndroid::nNextScene},
};

// Bytes one value takes in the file. The table's 35 floats and 160 integers take 780 bytes and its
// 5 flags take 5, which gives kFileSize; a new field changes that constant too.
size_t valueSize(Kind kind) { return kind == Kind::Byte ? 1 : 4; }

void putU32(std::string& out, uint32_t v) {
    // Lowest byte first, whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t getU32(const unsigned char* p) {
    // Each byte is widened before the shift; as a signed int, 0x80 shifted by 24 would not fit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

ZUV_SaveAndroid* ZUV_SaveAndroid::Inst() {
    if (!g_instance) {
        g_instance = new ZUV_SaveAndroid();
        // Has to come before the read, because decode() leaves alone the fields that a missing or
        // short file does not cover.
        setDefaults();
        g_instance->readFile();
    }
    return g_instance;
}

void ZUV_SaveAndroid::resetForTesting() {
    delete g_instance;
    g_instance = nullptr;
    // These flags and the fields are static and outlive the deleted record, so they are reset
    // separately. The file on disk is not touched.
    s_pending = false;
    s_failedSaves = 0;
    setDefaults();
}

void ZUV_SaveAndroid::setDefaults() {
    for (const Field& f : kFields) {
        for (size_t i = 0; i < f.count; ++i) {
            switch (f.kind) {
                case Kind::Float: static_cast<float*>(f.data)[i] = 0.0f; break;
                case Kind::Int: static_cast<int32_t*>(f.data)[i] = 0; break;
                case Kind::Byte: static_cast<bool*>(f.data)[i] = false; break;
            }
        }
    }
    // The five time fields (the first five of the file) start empty.
    const float inf = std::numeric_limits<float>::infinity();
    // Infinity marks an empty time, as every real time is smaller. The loop goes by table position
    // and casts to float, so the first five entries must stay the time fields; bestOnlineScores
    // comes later and stays 0.
    for (size_t k = 0; k < 5; ++k)
        for (size_t i = 0; i < kFields[k].count; ++i) static_cast<float*>(kFields[k].data)[i] = inf;
    bIsSoundOn = true;
}

std::string ZUV_SaveAndroid::encode() {
    std::string out;
    out.reserve(kFileSize);
    for (const Field& f : kFields) {
        for (size_t i = 0; i < f.count; ++i) {
            switch (f.kind) {
                case Kind::Float: {
                    uint32_t bits;
                    // Copies the bit pattern without converting the number, so an infinite time
                    // comes back from the file as infinity.
                    std::memcpy(&bits, &static_cast<const float*>(f.data)[i], 4);
                    putU32(out, bits);
                    break;
                }
                case Kind::Int: putU32(out, static_cast<uint32_t>(static_cast<const int32_t*>(f.data)[i])); break;
                case Kind::Byte: out.push_back(static_cast<const bool*>(f.data)[i] ? 1 : 0); break;
            }
        }
    }
    return out;
}

void ZUV_SaveAndroid::decode(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t offset = 0;
    for (const Field& f : kFields) {
        // For example, 30 bytes fill maComponentTimes (24 bytes), but maPitStopTimes would need 64
        // in all, so decoding ends there.
        const size_t size = valueSize(f.kind) * f.count;
        // A field the bytes do not cover completely keeps its value, and so do the ones after it.
        if (offset + size > bytes.size()) return;
        for (size_t i = 0; i < f.count; ++i) {
            const unsigned char* v = p + offset + i * valueSize(f.kind);
            switch (f.kind) {
                case Kind::Float: {
                    uint32_t bits = getU32(v);
                    std::memcpy(&static_cast<float*>(f.data)[i], &bits, 4);
                    break;
                }
                case Kind::Int: static_cast<int32_t*>(f.data)[i] = static_cast<int32_t>(getU32(v)); break;
                case Kind::Byte: static_cast<bool*>(f.data)[i] = *v != 0; break;
            }
        }
        offset += size;
    }
}

std::string ZUV_SaveAndroid::savePath() { return tvo::FileUtils::getInstance()->getWritablePath() + kFileName; }

void ZUV_SaveAndroid::readFile() {
    const std::string path = savePath();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return;  // first start: the defaults stand
    std::string bytes(kFileSize, '\0');
    // Of a longer file only the first kFileSize bytes are read; the size comparison in saveGame()
    // then still leads to a rewrite.
    size_t n = std::fread(bytes.data(), 1, kFileSize, file);
    std::fclose(file);
    bytes.resize(n);
    decode(bytes);
    // Only a full read counts as known content. After a short one m_written stays empty, so the
    // next saveGame() writes the file.
    if (n == kFileSize) m_written = bytes;
}

bool ZUV_SaveAndroid::saveGame() {
    std::string bytes = encode();
    // Unchanged and still there (nothing removed it behind the game's back): nothing to write.
    struct stat st {};
    if (bytes == m_written && ::stat(savePath().c_str(), &st) == 0 && size_t(st.st_size) == bytes.size()) {
        // Also ends a pending state: if the fields are back at what the file holds, there is
        // nothing left to retry.
        s_pending = false;
        s_failedSaves = 0;
        return true;
    }
    std::string error;
    if (!tvo::FileUtils::getInstance()->writeFileAtomically(savePath(), bytes.data(), bytes.size(), &error)) {
        s_pending = true;
        // The count is tested before it grows, so only the first failure in a row is logged, while
        // the total is kept for the message on recovery.
        if (s_failedSaves++ == 0)
            tvo::log(
                "SAVE: cannot write the save file (%s); the previous save is kept and the progress is "
                "written when the game goes to the background or saves again",
                error.c_str());
        return false;
    }
    if (s_failedSaves > 0) tvo::log("SAVE: the save file is written again after %d failed tries", s_failedSaves);
    s_pending = false;
    s_failedSaves = 0;
    // Updated only after a successful write. Had a failed save set it, the retry could compare
    // equal and skip the write.
    m_written = std::move(bytes);
    return true;
}

bool ZUV_SaveAndroid::writePendingSave() {
    if (!s_pending || !g_instance) return true;
    // Encodes again, so the retry writes the fields as they are now, not as they were when the
    // save failed.
    return g_instance->saveGame();
}
