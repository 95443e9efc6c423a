/*
 * Keeps verified proofs in the proofs table and answers from them whether a match write, a posted
 * time or average, or a count of wins is backed. saveRound and saveStop fill the table, one row
 * per match, player and round; the other queries read it, and checkMatchWrite does so on its
 * caller's connection, inside the caller's transaction. Database failures travel as SqlStatus and
 * become Outcome::Internal, while refusals are ordinary results of a statement that succeeded.
 * Lambdas given to write may run more than once, so whatever they fill is set afresh in each run.
 */
#include "server/ProofStore.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

#include "server/Json.h"

namespace svc {

namespace {

bool ok(SqlStatus s) { return s == SqlStatus::Ok; }

// Text that is not valid JSON gives a null Json, which the callers test before using it.
Json parseText(const std::string& text) { return Json(cJSON_ParseWithLength(text.data(), text.size())); }

std::string member(const cJSON* doc, const char* key) {
    const char* v = stringMember(doc, key);
    return v ? v : "";
}

// A missing member reads as "" and so as 0, the same as a stored "0".
int memberInt(const cJSON* doc, const char* key) { return std::atoi(member(doc, key).c_str()); }

// The verified round of `player`, read inside the caller's transaction.
SqlStatus provenRound(SqlConn& conn, const std::string& db, const std::string& gameId, const std::string& player,
                      int round, std::optional<ProvenRound>& out) {
    SqlRows rows;
    SqlStatus s = conn.run(
        "SELECT total, loose_nuts, detail FROM proofs WHERE db = $1 AND game_id = $2 AND player = $3 AND round = $4",
        {sqlText(db), sqlText(gameId), sqlText(player), sqlInt(round)}, &rows);
    // A round without a proof leaves `out` empty with status Ok, so the caller can tell it from a
    // failed query.
    if (ok(s) && !rows.empty()) out = ProvenRound{rows.text(0, 0), rows.text(0, 1), rows.text(0, 2)};
    return s;
}

}  // namespace

SqlStatus ProofStore::checkMatchWrite(SqlConn& conn, const std::string& db, const cJSON* stored, const cJSON* proposed,
                                      const std::string& caller, std::string& why) {
    // The verdict goes into `why`, while the status tells only whether the database answered. A
    // match not stored yet has no rounds to compare, so no proof is looked up.
    if (!stored) {
        why = MatchRules::checkNewMatch(proposed, caller);
        return SqlStatus::Ok;
    }
    SqlStatus status = SqlStatus::Ok;
    const std::string gameId = member(stored, "game_id");
    // The lookup can return only a proof or nothing, so a failed query is remembered in `status`,
    // which the lambda captures by reference. After the first failure no more queries are sent,
    // and the failure is returned in place of a verdict based on a proof that merely seemed
    // absent.
    MatchRules::ProvenLookup lookup = [&](const std::string& player, int round) {
        std::optional<ProvenRound> found;
        if (ok(status)) status = provenRound(conn, db, gameId, player, round, found);
        return found;
    };
    why = MatchRules::checkMove(stored, proposed, caller, m_verifyRounds ? &lookup : nullptr);
    return status;
}

Outcome ProofStore::saveRound(const std::string& db, const std::string& caller, const std::string& proof,
                              const VerifiedProof& v, int64_t now, int64_t& id, std::string& why) {
    Outcome outcome = Outcome::Internal;
    SqlStatus s = m_db.write([&](SqlConn& conn) {
        SqlRows rows;
        // The row lock, where the engine has one, keeps the match from moving on between the
        // checks below and the insert of the proof.
        SqlStatus st = conn.run(std::string("SELECT json FROM records WHERE db = $1 AND game_id = $2") +
                                    conn.lockRows("records"),
                                {sqlText(db), sqlText(v.gameId)}, &rows);
        if (!ok(st)) return st;
        // From here on, each early return means a refusal: it returns Ok because the database did
        // its part, and `outcome` stays Illegal with the reason in `why`.
        outcome = Outcome::Illegal;
        Json match = rows.empty() ? nullptr : parseText(rows.text(0, 0));
        if (!match) {
            why = "no match " + v.gameId + " in " + db;
            return SqlStatus::Ok;
        }
        const std::string creator = member(match.get(), "game_user"), opponent = member(match.get(), "game_opp");
        if (caller != creator && caller != opponent) {
            why = "you do not play match " + v.gameId;
            return SqlStatus::Ok;
        }
        const bool isCreator = caller == creator;
        const int tc = memberInt(match.get(), "game_turn_count");
        if (member(match.get(), "game_state") != "active" || member(match.get(), "game_next_move") != caller) {
            why = "match " + v.gameId + " does not wait for your round";
            return SqlStatus::Ok;
        }
        // The turn count is the number of the round awaited: with game_turn_count "2", the player
        // named by game_next_move can save a proof of round 2 only, not of round 1 again or of
        // round 3 early.
        if (v.round != tc) {
            why = "your next round of match " + v.gameId + " is round " + std::to_string(tc) + ", not " +
                  std::to_string(v.round);
            return SqlStatus::Ok;
        }
        const int code = memberInt(match.get(), isCreator ? "game_trouble_maker" : "game_opp_trouble_maker");
        const int codeRound = memberInt(match.get(), isCreator ? "trouble_maker_round" : "trouble_maker_opp_round");
        // Code 0 makes the round irrelevant, so it is compared for other codes only. If the match
        // gives code 3 in round 2, a proof with 3 in round 1 is refused; if both codes are 0,
        // differing rounds pass.
        if (v.troubleMaker != code || (code != 0 && v.troubleMakerRound != codeRound)) {
            why = "the proof's trouble maker is not the one match " + v.gameId + " gives you (" + std::to_string(code) +
                  " in round " + std::to_string(codeRound) + ")";
            return SqlStatus::Ok;
        }
        // The match row is still in `rows`, and results are appended, so without this reset the id
        // would be read from the JSON text.
        rows = {};
        st = conn.run(
            "INSERT INTO proofs(player, kind, db, game_id, round, proof, total, loose_nuts, detail, outcome, "
            "total_value, created) VALUES ($1, 'round', $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) "
            "ON CONFLICT(db, game_id, player, round) DO UPDATE SET proof = excluded.proof, total = excluded.total, "
            "loose_nuts = excluded.loose_nuts, detail = excluded.detail, outcome = excluded.outcome, "
            "total_value = excluded.total_value, created = excluded.created RETURNING id",
            {sqlText(caller), sqlText(db), sqlText(v.gameId), sqlInt(v.round), sqlText(proof), sqlText(v.total),
             sqlText(v.looseNuts), sqlText(v.detail), sqlText(v.outcome),
             sqlReal(std::strtod(v.total.c_str(), nullptr)), sqlInt(now)},
            &rows);
        // An insert that returns no row becomes an Error, so the transaction is rolled back rather
        // than committed without an id.
        if (!ok(st) || rows.empty()) return ok(st) ? SqlStatus::Error : st;
        id = rows.integer(0, 0);
        outcome = Outcome::Ok;
        return SqlStatus::Ok;
    });
    // `outcome` may already be Ok when the commit fails, so the final status has the last word.
    return ok(s) ? outcome : Outcome::Internal;
}

// Stops are stored under empty db and game_id and round 0, so the conflict key leaves one row per
// player. The first stop is inserted whatever its outcome; the WHERE governs replacement only.
// Over a finished 41.2, a finished 40.9 is kept, but 41.5, an equal time or an unfinished stop
// changes nothing.
Outcome ProofStore::saveStop(const std::string& caller, const std::string& proof, const VerifiedProof& v, int64_t now,
                             int64_t& id) {
    SqlRows rows;
    SqlStatus s = m_db.write([&](SqlConn& conn) {
        rows = {};
        SqlStatus st = conn.run(
            "INSERT INTO proofs(player, kind, db, game_id, round, proof, total, loose_nuts, detail, outcome, "
            "total_value, created) VALUES ($1, 'stop', '', '', 0, $2, $3, $4, $5, $6, $7, $8) "
            "ON CONFLICT(db, game_id, player, round) DO UPDATE SET proof = excluded.proof, total = excluded.total, "
            "loose_nuts = excluded.loose_nuts, detail = excluded.detail, outcome = excluded.outcome, "
            "total_value = excluded.total_value, created = excluded.created WHERE excluded.outcome = 'finished' AND "
            "(proofs.outcome <> 'finished' OR excluded.total_value < proofs.total_value)",
            {sqlText(caller), sqlText(proof), sqlText(v.total), sqlText(v.looseNuts), sqlText(v.detail),
             sqlText(v.outcome), sqlReal(std::strtod(v.total.c_str(), nullptr)), sqlInt(now)});
        if (!ok(st)) return st;
        // A conflict that updates nothing would return no row from RETURNING, so the id is read
        // separately; it may belong to an older, faster stop.
        return conn.run("SELECT id FROM proofs WHERE db = '' AND game_id = '' AND player = $1 AND round = 0",
                        {sqlText(caller)}, &rows);
    });
    if (!ok(s) || rows.empty()) return Outcome::Internal;
    id = rows.integer(0, 0);
    return Outcome::Ok;
}

Outcome ProofStore::roundProof(const std::string& db, const std::string& gameId, const std::string& player, int round,
                               const std::string& caller, std::string& proof) {
    SqlRows match, rows;
    SqlStatus s = m_db.read([&](SqlConn& conn) {
        SqlStatus st = conn.run("SELECT pa, pb FROM records WHERE db = $1 AND game_id = $2",
                                {sqlText(db), sqlText(gameId)}, &match);
        // An unknown match ends the read with Ok and both results empty; the checks after it tell
        // that case from a missing proof.
        if (!ok(st) || match.empty()) return st;
        return conn.run("SELECT proof FROM proofs WHERE db = $1 AND game_id = $2 AND player = $3 AND round = $4",
                        {sqlText(db), sqlText(gameId), sqlText(player), sqlInt(round)}, &rows);
    });
    if (!ok(s)) return Outcome::Internal;
    if (match.empty()) return Outcome::NotFound;
    auto plays = [&](const std::string& name) { return name == match.text(0, 0) || name == match.text(0, 1); };
    // The caller is checked before the proof, so someone outside the match gets Forbidden whether
    // or not the proof exists.
    if (!plays(caller)) return Outcome::Forbidden;
    if (!plays(player) || rows.empty()) return Outcome::NotFound;
    proof = rows.text(0, 0);
    return Outcome::Ok;
}

Outcome ProofStore::fastestTime(const std::string& player, double& best) {
    SqlRows rows;
    SqlStatus s = m_db.read([&](SqlConn& conn) {
        return conn.run("SELECT min(total_value) FROM proofs WHERE player = $1 AND outcome = 'finished'",
                        {sqlText(player)}, &rows);
    });
    if (!ok(s)) return Outcome::Internal;
    // min() without GROUP BY gives one row even when nothing matches, with a null in it, so the
    // null is what says there is no finished time.
    if (rows.empty() || rows.isNull(0, 0)) return Outcome::NotFound;
    best = rows.real(0, 0);
    return Outcome::Ok;
}

Outcome ProofStore::provenAverage(const std::string& player, double posted, double& average) {
    SqlRows rows;
    SqlStatus s = m_db.read([&](SqlConn& conn) {
        return conn.run(
            "SELECT db, game_id, round, total, loose_nuts, detail FROM proofs WHERE player = $1 AND kind = 'round' "
            "ORDER BY db, game_id, round",
            {sqlText(player)}, &rows);
    });
    if (!ok(s)) return Outcome::Internal;
    std::map<std::pair<std::string, std::string>, std::map<int, size_t>> byMatch;
    // Groups row indexes by match and then by round; the inner map's order is what makes the sum
    // below run from the lowest round up.
    for (size_t i = 0; i < rows.size(); ++i) byMatch[{rows.text(i, 0), rows.text(i, 1)}][int(rows.integer(i, 2))] = i;
    for (const auto& [match, rounds] : byMatch) {
        if (rounds.size() != size_t(MatchRules::kRounds)) continue;
        // As the game takes it: the three times as floats, summed in order, divided by three.
        float sum = 0;
        for (const auto& [round, row] : rounds) sum += float(std::strtod(rows.text(row, 3).c_str(), nullptr));
        const float mean = sum / float(MatchRules::kRounds);
        // Times 10.5, 11.25 and 12.0 give a mean of 11.25: a posted 11.2504 matches, 11.26 does
        // not, and the search goes on with the next match. The caller gets the computed mean, not
        // the posted number.
        if (std::fabs(double(mean) - posted) > 1e-3) continue;
        // A round's proof is kept only while the match waits for that round of the player, so three of
        // them mean rounds 1 and 2 are in the match and round 3 was played; its write may still be on its
        // way (the game posts the average as the round ends).
        average = double(mean);
        return Outcome::Ok;
    }
    return Outcome::NotFound;
}

Outcome ProofStore::matchesWon(const std::string& player, int64_t& count) {
    SqlRows rows, last;
    SqlStatus s = m_db.read([&](SqlConn& conn) {
        SqlStatus st = conn.run("SELECT db, json FROM records WHERE game_id IS NOT NULL AND (pa = $1 OR pb = $1)",
                                {sqlText(player)}, &rows);
        if (!ok(st)) return st;
        return conn.run("SELECT db, game_id, total, loose_nuts, detail FROM proofs WHERE player = $1 AND round = 3",
                        {sqlText(player)}, &last);
    });
    if (!ok(s)) return Outcome::Internal;
    std::map<std::pair<std::string, std::string>, size_t> lastRound;
    // A player has at most one row per match and round, so no entry overwrites another.
    for (size_t i = 0; i < last.size(); ++i) lastRound[{last.text(i, 0), last.text(i, 1)}] = i;
    count = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        Json doc = parseText(rows.text(i, 1));
        if (!doc) continue;
        // An ended match is decided by its stored winner alone; the `continue` keeps a proof of
        // its last round from counting it a second time.
        if (member(doc.get(), "game_state") == "end") {
            if (member(doc.get(), "game_winner") == player) ++count;
            continue;
        }
        // The opponent's verified last round, whose write may still be on its way: the game posts the
        // win as it sends the round. It counts when those texts make the player the winner.
        auto found = lastRound.find({rows.text(i, 0), member(doc.get(), "game_id")});
        if (found == lastRound.end() || member(doc.get(), "game_opp") != player ||
            member(doc.get(), "game_next_move") != player || member(doc.get(), "game_turn_count") != "3")
            continue;
        const size_t row = found->second;
        // cJSON adds a member without replacing one of the same name, so the old one is deleted
        // first; otherwise a lookup would still find the old value. Only this parsed copy changes,
        // not the stored record.
        auto set = [&](const std::string& key, const std::string& value) {
            cJSON_DeleteItemFromObjectCaseSensitive(doc.get(), key.c_str());
            cJSON_AddStringToObject(doc.get(), key.c_str(), value.c_str());
        };
        set(MatchRules::scoreKey(false, 3), last.text(row, 2));
        set(MatchRules::looseNutsKey(false, 3), last.text(row, 3));
        // The winner is worked out from the edited copy, as if the round had already been written.
        if (MatchRules::winnerOf(doc.get()) == player) ++count;
    }
    return Outcome::Ok;
}

}  // namespace svc
