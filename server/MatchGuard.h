// What the Store asks, inside the write transaction, before a match record changes: whether the write
// is a legal move of the caller. Kept apart from the Store so the rules and the proofs they rely on
// live with the proofs (ProofStore), and the Store stays about storage.
#pragma once

#include <cJSON.h>

#include <string>

#include "server/SqlDb.h"

namespace svc {

class MatchGuard {
public:
    virtual ~MatchGuard() = default;
    // `stored` is null for a new match. Leaves `why` empty when the write is legal; a status other
    // than Ok is a failure of the database, not of the move.
    virtual SqlStatus checkMatchWrite(SqlConn& conn, const std::string& db, const cJSON* stored, const cJSON* proposed,
                                      const std::string& caller, std::string& why) = 0;
};

}  // namespace svc
