/*
 * Computes the positions of all headers and rows of the top lists in one pass from the top down,
 * then shifts the whole result up if its lowest visible part falls below the bottom margin. Each
 * list needs the finished rows of the one above, so the lists must be handled in order.
 */
#include "records/TopListLayout.h"

#include <algorithm>

namespace tvo::records {

TopListLayout layoutTopLists(const tvo::Size& win, float pictureY,
                             const std::array<std::array<bool, kRanks>, 3>& present) {
    const float H = win.height;
    TopListLayout layout;
    layout.contentSize = tvo::Size(win.width, 70 + 3.5f * H);
    layout.headerY[0] = pictureY + 2.5f * H + 70;

    float firstRowY = 2.5f * H + 267;
    float lowest = layout.headerY[0];
    for (size_t list = 0; list < 3; ++list) {
        if (list > 0) {
            // Under the last present row of the list above (or where its rank 1 would be).
            const auto& above = present[list - 1];
            // Searches from rank 25 down and stops at the first present one; 0 means the list is
            // empty.
            int last = 0;
            for (int r = kRanks; r >= 1 && last == 0; --r)
                if (above[size_t(r - 1)]) last = r;
            const float anchor = last > 0 ? layout.rowY[list - 1][size_t(last - 1)]
                                          : std::min(layout.rowY[list - 1][0], layout.headerY[list - 1]);
            layout.headerY[list] = anchor - 60;
            firstRowY = anchor - 112;
            lowest = std::min(lowest, layout.headerY[list]);
        }
        for (int r = 1; r <= kRanks; ++r) {
            layout.rowY[list][size_t(r - 1)] = firstRowY - TopListLayout::kRowStep * float(r - 1);
            // Absent ranks get a position but don't count towards the lowest point.
            if (present[list][size_t(r - 1)]) lowest = std::min(lowest, layout.rowY[list][size_t(r - 1)]);
        }
    }

    const float missing = TopListLayout::kBottomMargin - lowest;
    // The content height less one screen, negated: -(70 + 3.5 H - H).
    layout.startOffset = tvo::Vec2(0, -2.5f * H - 70);
    // With H = 320 and all ranks present, the last row lies at -741, so missing is 66 + 741 = 807.
    if (missing > 0) {
        for (auto& list : layout.rowY)
            for (float& y : list) y += missing;
        for (float& y : layout.headerY) y += missing;
        layout.contentSize.height += missing;
        layout.startOffset.y -= missing;
    }
    return layout;
}

}  // namespace tvo::records
