// progress-writer: keeps writing the player's progress (the settings store and the save file) the way
// the game does, numbering each round of writes, so a kill loop can check that a SIGKILL at any
// moment loses nothing that was written before the last completed round.
//
//   progress-writer --data DIR          write rounds 1, 2, 3 ... forever; after both files of round N
//                                       are on disk, print "written N" and flush stdout
//   progress-writer --data DIR --check  read both files as a new start would; print
//                                       "save N settings M" and exit 0 when both are whole, 1 if not
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "state/ZUV_SaveAndroid.h"

namespace {

constexpr const char* kRoundKey = "progress_round";

// Every value the round writes is derived from its number, so a check can tell a torn file.
void fillRound(int round) {
    ZUV_SaveAndroid::nCompletedPit = round;
    ZUV_SaveAndroid::nCarType = round % 31;
    for (int i = 0; i < 10; ++i) ZUV_SaveAndroid::maPitStopTimes[i] = float(round) + float(i) / 10.0f;
    auto* settings = tvo::UserDefault::getInstance();
    settings->setIntegerForKey(kRoundKey, round);
    settings->setFloatForKey("progress_time", float(round) / 8.0f);
    settings->setStringForKey("progress_text", "round " + std::to_string(round));
}

bool roundIsWhole(int round) {
    if (ZUV_SaveAndroid::nCarType != round % 31) return false;
    for (int i = 0; i < 10; ++i)
        if (ZUV_SaveAndroid::maPitStopTimes[i] != float(round) + float(i) / 10.0f) return false;
    return true;
}

int check() {
    struct stat st {};
    bool saveOk = true;
    int saveRound = 0;
    if (::stat(ZUV_SaveAndroid::savePath().c_str(), &st) == 0) {
        saveOk = st.st_size == off_t(ZUV_SaveAndroid::kFileSize);
        saveRound = ZUV_SaveAndroid::Inst() ? ZUV_SaveAndroid::nCompletedPit : 0;
        saveOk = saveOk && (saveRound == 0 || roundIsWhole(saveRound));
    }
    auto* settings = tvo::UserDefault::getInstance();
    int settingsRound = settings->getIntegerForKey(kRoundKey, 0);
    bool settingsOk = settingsRound == 0 ||
                      (settings->getFloatForKey("progress_time") == float(settingsRound) / 8.0f &&
                       settings->getStringForKey("progress_text") == "round " + std::to_string(settingsRound));
    std::printf("save %d settings %d\n", saveRound, settingsRound);
    return saveOk && settingsOk ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir;
    bool checkOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--data") && i + 1 < argc)
            dir = argv[++i];
        else if (!std::strcmp(argv[i], "--check"))
            checkOnly = true;
    }
    if (dir.empty() || !tvo::FileUtils::getInstance()->setWritablePath(dir)) {
        std::fprintf(stderr, "usage: progress-writer --data DIR [--check]\n");
        return 2;
    }
    if (checkOnly) return check();
    ZUV_SaveAndroid::Inst();
    int round = tvo::UserDefault::getInstance()->getIntegerForKey(kRoundKey, 0);
    for (;;) {
        ++round;
        fillRound(round);
        if (!ZUV_SaveAndroid::Inst()->saveGame() || !tvo::UserDefault::getInstance()->flush()) {
            std::fprintf(stderr, "progress-writer: a write failed\n");
            return 1;
        }
        std::printf("written %d\n", round);
        std::fflush(stdout);
    }
}
