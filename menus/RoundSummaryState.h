#pragma once
// The round summary: both players' labels, the eight value labels and the count-up that fills
// them; and the submission of the round it shows, which the match list waits for.

#include <memory>

#include "online/MatchDocument.h"
#include "state/GameProperties.h"

namespace tvo {
class Layer;
class LabelTTF;
class Sprite;
}  // namespace tvo

struct RoundSummaryState {
    tvo::Layer* screen = nullptr;  // screen 4
    tvo::LabelTTF* title = nullptr;
    tvo::LabelTTF* ownName = nullptr;
    tvo::LabelTTF* oppName = nullptr;
    tvo::LabelTTF* ownInitial = nullptr;
    tvo::LabelTTF* oppInitial = nullptr;
    tvo::Sprite* ownAvatar = nullptr;  // the discs under the initials
    tvo::Sprite* oppAvatar = nullptr;
    tvo::LabelTTF* values[8] = {};  // own total, nuts, penalty, final; then the other player's
    int countUpStep = 0;
    float countUpValue = 0;  // seconds the current step has run
    float countUpTarget = 0;
    int roundOutcome = 0;  // 0 none, 1 won, 2 lost, 4 turn passed

    // The round's look-up or writes are on their way; a list load waits for them (listWanted).
    bool submitting = false;
    bool listWanted = false;
    // Why the service refused the round's proof ("" when it took it or was not asked): the round is
    // not counted unless the stored match already holds it (a retry after a half-written round).
    std::string proofRefusal;
    // The match as this device last wrote it; the match screen shows it when the summary is left.
    std::shared_ptr<GameProperties> written;
    MatchStanding writtenStanding = MatchStanding::TheirTurn;
};
