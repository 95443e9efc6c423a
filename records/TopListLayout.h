// Where the rows and headers of the three top lists sit in the leaderboard container (y up, in the
// container's points).
//
// The container is 70 + 3.5 H tall and starts scrolled to its top. The pit stop times header is at
// picture y + 2.5 H + 70; rank r of the times at 2.5 H + 267 - 22 (r - 1). Each later list hangs
// under the one before: with L the y of the last present row of the list above, its header is at
// L - 60 and its rank r at L - 112 - 22 (r - 1). Absent ranks keep their gap (the y steps by 22 per
// rank either way).
//
// Two cases the plain rule gets wrong are mended here. A list with no present rank counts as if
// its first rank were there (L is the y its rank 1 would take, or its header's when that is lower), so
// the lists below an empty one neither sit at the container's bottom edge nor land on a header. And when the lists
// reach below the container's bottom, the container grows downward by what is missing (every y
// moves up by as much and the start offset follows), so the last rows can be scrolled into view.
#pragma once

#include <array>

#include "engine/Geometry.h"
#include "records/TopList.h"

namespace tvo::records {

struct TopListLayout {
    static constexpr float kRowStep = 22;
    // Below the lowest row or header: the records screen's bottom bar (44 points) and one row
    // more, so the last row scrolled to the end sits clear above the bar.
    static constexpr float kBottomBarHeight = 44;
    static constexpr float kBottomMargin = kBottomBarHeight + kRowStep;

    std::array<std::array<float, kRanks>, 3> rowY{};  // [list][rank - 1], also for absent ranks
    std::array<float, 3> headerY{};                   // [list]
    tvo::Size contentSize;
    tvo::Vec2 startOffset;  // the scroll view's content offset that shows the container's top
};

// `present[list][rank - 1]`: the cached rank has a value. `pictureY`: y of the own-records picture.
TopListLayout layoutTopLists(const tvo::Size& win, float pictureY,
                             const std::array<std::array<bool, kRanks>, 3>& present);

}  // namespace tvo::records
