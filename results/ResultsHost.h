// What the results screen needs of the stop it is laid over: the stop's times, the recording of
// them, and the cars the stop unlocked. The pit stop implements it, so the results screen knows
// no gameplay class.
#pragma once

#include <string>
#include <vector>

class ResultsHost {
public:
    ResultsHost() = default;
    virtual ~ResultsHost() = default;
    ResultsHost(const ResultsHost&) = delete;
    ResultsHost& operator=(const ResultsHost&) = delete;

    // The stop's time for a results slot, in iphoneResults' slot order (total, right, left,
    // tires, jack, fuel, reaction); 0 for any other slot.
    virtual float resultsTime(int slot) const = 0;
    // The reveal: the stop's times go into the best lists and the save file.
    virtual void doCheckingScores() = 0;
    // A car the results screen unlocked, by its card picture.
    virtual void addCarToArray(const std::string& pictureFile) = 0;
    // The cards of every car this stop unlocked, in unlock order.
    virtual const std::vector<std::string>& unlockedCarPictures() const = 0;
    // Replays the stop just run from its proof (the results screen's REPLAY button).
    virtual void watchReplay() {}
};
