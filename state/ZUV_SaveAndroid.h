// The save record and its file "save" in the writable directory.
//
// The file is the 24 fields below in order, each as its raw little-endian bytes, with no
// header and no padding: 785 bytes. The layout is written field by field, so it does not
// depend on the compiler's struct layout. The fields are class-wide; ZUV_SharedClass
// reads and writes them directly.
#pragma once

#include <cstdint>
#include <string>

class ZUV_SaveAndroid {
public:
    static constexpr size_t kFileSize = 785;
    static constexpr const char* kFileName = "save";

    // The one record, created on first use; creation reads the file.
    static ZUV_SaveAndroid* Inst();
    // Writes the whole file from the current field values: the new bytes go to a
    // temporary file beside "save", are synced, and then renamed over it, so a crash in
    // between leaves the old file. Bytes the file already holds are not written again. Returns
    // false (old file kept) when that fails; the record is then pending (the first failure of a
    // run is logged) until a later save or writePendingSave() gets it out.
    bool saveGame();
    // Writes the record when an earlier save failed (a full disk): the app going to the
    // background calls it, as a phone may kill the app there. True when nothing is pending.
    static bool writePendingSave();
    static bool isSavePending() { return s_pending; }

    // The file's bytes for the current field values.
    static std::string encode();
    // Fills the fields the bytes cover completely; the others keep their values.
    static void decode(const std::string& bytes);
    // The defaults before reading: +infinity times, sound on, everything else 0.
    static void setDefaults();
    // Full path of the save file inside the writable directory.
    static std::string savePath();

    // Forgets the record, so the next Inst() reads the file again (a new process, in tests).
    static void resetForTesting();

    static float maComponentTimes[6];
    static float maPitStopTimes[10];
    static float maSkillJackTimes[4];
    static float maSkillTireTimes[4];
    static float maSkillFuelTimes[4];
    static int32_t maUnlockedcars[50];
    static int32_t maNewCars[50];
    static int32_t maCarsDone[50];
    static int32_t nCarType;
    static bool bIsSoundOn;
    static bool bIsFirstPlay;
    static float bestOnlineScores[7];
    static int32_t nPit11Secs3InARow;
    static int32_t nPit15Secs5InARow;
    static int32_t nPit12Secs5InARow;
    static int32_t nCompletedPit;
    static int32_t nGCWin;
    static bool bSkillGasDone;
    static bool bSkillJackDone;
    static bool bSkillTiresDone;
    static int32_t nCarP1;
    static int32_t nCarP2;
    static int32_t nNightRacer;
    static int32_t nNextScene;

private:
    ZUV_SaveAndroid() = default;
    void readFile();

    static bool s_pending;     // the fields hold progress the file does not
    static int s_failedSaves;  // in a row; the first is logged
    std::string m_written;     // what the file holds, as read or last written
};
