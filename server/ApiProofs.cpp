// Proofs: POST /v1/proofs replays a proof in the referee pool and keeps what it verified; GET
// /v1/proofs/{db}/{game_id}/{player}/{round} gives a round's proof to either player of the match.
//
// The HTTP thread only checks the request and queues the replay. The pool's thread checks the answer
// against the request and the caller, and hands the store's write to the writer pool, whose thread
// answers; so no HTTP thread ever waits on a replay or a commit.
#include <cstdlib>
#include <memory>

#include "server/ApiCall.h"
#include "server/Log.h"
#include "server/Text.h"

namespace svc {

namespace {

// A posted proof goes through three stages, and each one either passes it on or sends the answer
// that ends the call: the request's fields are gathered in a ProofRequest, readAnswer turns the
// referee's answer into a VerifiedProof, and the store writes that. The total, outcome, loose nuts
// and detail come from the referee's answer; what the body claims about kind, match and round
// serves to be compared with it. Reading a proof back is one store call made directly in the
// handler.
constexpr size_t kMaxGameId = 256;
constexpr size_t kMaxText = 1024;  // of a verified text: no time the game writes comes near it

// Holds its own copies of the strings, because the body they come from belongs to the call while
// the queued callbacks run later. For a stop, db and gameId stay empty and round stays 0.
struct ProofRequest {
    std::string kind, db, gameId, proof, caller;
    int round = 0;
};

// Writes out only on success, so a caller may ignore the result and find an absent member as the
// untouched string.
bool textMember(const cJSON* answer, const char* name, std::string& out) {
    const char* v = stringMember(answer, name);
    if (!v || !validPlainText(v, kMaxText)) return false;
    out = v;
    return true;
}

// Takes whole numbers only: 2.5 is cast to 2, which differs from 2.5, so it is refused and out
// keeps its value.
bool intMember(const cJSON* answer, const char* name, int& out) {
    const cJSON* v = cJSON_GetObjectItemCaseSensitive(answer, name);
    if (!cJSON_IsNumber(v) || v->valuedouble != double(int(v->valuedouble))) return false;
    out = int(v->valuedouble);
    return true;
}

// The referee's answer as a VerifiedProof of this request; "" when it fits, else why not.
std::string readAnswer(const cJSON* answer, const ProofRequest& request, VerifiedProof& v) {
    // Both kinds need these four. The fields are filled one after another, so after a non-empty
    // return v may be half filled and must not be stored.
    if (!textMember(answer, "kind", v.kind) || !textMember(answer, "player", v.player) ||
        !textMember(answer, "total", v.total) || !textMember(answer, "outcome", v.outcome))
        return "the referee's answer lacks its kind, player, total or outcome";
    // The checks further down follow the requested kind, so the two must agree before any of them
    // is chosen.
    if (v.kind != request.kind) return "the proof is of a " + v.kind + ", not a " + request.kind;
    // The caller is the signed-in user, not a name from the body; this is what ties a proof to the
    // account that posts it.
    if (v.player != request.caller) return "the proof is of another player's pit stop";
    // The referee prints the loose nuts as a number; the round's text is its decimal form.
    if (int looseNuts = 0; intMember(answer, "loose_nuts", looseNuts) && looseNuts >= 0)
        v.looseNuts = std::to_string(looseNuts);
    else
        textMember(answer, "loose_nuts", v.looseNuts);
    // The result is ignored on purpose: a stop may come without loose nuts or detail, while a
    // round is tested for both at the end.
    textMember(answer, "detail", v.detail);
    // A stop belongs to no match, so its round fields are left untouched.
    if (request.kind != "round") return {};
    if (!textMember(answer, "game_id", v.gameId) || !intMember(answer, "round", v.round) ||
        !intMember(answer, "trouble_maker", v.troubleMaker) ||
        !intMember(answer, "trouble_maker_round", v.troubleMakerRound))
        return "the referee's answer lacks the round's match, number or trouble maker";
    if (v.gameId != request.gameId) return "the proof is of another match";
    // Posting a proof of round 3 as round 2 ends here with "the proof is of round 3".
    if (v.round != request.round) return "the proof is of round " + std::to_string(v.round);
    // Catches a missing member and an empty text alike, since textMember leaves the string empty
    // when it fails.
    if (v.looseNuts.empty() || v.detail.empty()) return "the referee's answer lacks the round's loose nuts or detail";
    return {};
}

}  // namespace

// Everything that can be judged from the request alone is checked before the submit, so a
// malformed post costs no replay.
void Api::postProof(Call& call) {
    // Both are needed: the referee to verify a proof and the store to keep it.
    if (!m_proofs || !m_referee) return call.fail(Failure::NotFound, "this service verifies no proofs");
    ProofRequest request;
    request.caller = call.user.name;
    const cJSON* body = call.body.get();
    const char* kind = stringMember(body, "kind");
    const char* proof = stringMember(body, "proof");
    if (!kind || (std::string(kind) != "round" && std::string(kind) != "stop"))
        return call.fail(Failure::BadRequest, "kind must be \"round\" or \"stop\"");
    if (!proof || !RefereePool::validProofText(proof, m_config.maxProofBytes))
        return call.fail(Failure::BadRequest, "proof must be base64 text");
    request.kind = kind;
    request.proof = proof;
    // A stop skips this block, so a db, game_id or round sent along with it is ignored.
    if (request.kind == "round") {
        const char* db = stringMember(body, "db");
        const char* gameId = stringMember(body, "game_id");
        const cJSON* round = cJSON_GetObjectItemCaseSensitive(body, "round");
        if (!db || !validContainerName(db) || !gameId || !validPlainText(gameId, kMaxGameId) || !*gameId)
            return call.fail(Failure::BadRequest, "a round's proof names its db and game_id");
        // The double itself is compared, so 1.5 or a huge number is refused here and the later
        // cast to int is exact.
        if (!cJSON_IsNumber(round) || (round->valuedouble != 1 && round->valuedouble != 2 && round->valuedouble != 3))
            return call.fail(Failure::BadRequest, "round must be 1, 2 or 3");
        request.db = db;
        request.gameId = gameId;
        request.round = int(round->valuedouble);
    }
    // The callbacks can run after this handler has returned, so they hold copies of the reply and
    // the request instead of a reference to the call.
    Reply reply = call.reply;
    // A second copy: this one is moved into the referee's queue, the one in the request is stored
    // once the proof is verified.
    std::string proofText = request.proof;
    bool queued = m_referee->submit(std::move(proofText), [this, reply, request](RefereeResult result) {
        using Kind = RefereeResult::Kind;
        // Any kind not caught by these three tests goes on as a verified answer, so a kind added
        // later needs its own test here.
        if (result.kind == Kind::Unavailable) return reply(failure(Failure::Busy, result.message, 5));
        if (result.kind == Kind::Failed)
            return reply(failure(Failure::Unprocessable, "the proof could not be replayed: " + result.message));
        if (result.kind == Kind::Refused)
            return reply(failure(Failure::Unprocessable, "the proof does not replay: " + result.message));
        // Shared because the write runs after this callback has ended; the writer's job keeps the
        // result alive until it has answered.
        auto verified = std::make_shared<VerifiedProof>();
        std::string why = readAnswer(result.answer.get(), request, *verified);
        if (!why.empty()) return reply(failure(Failure::Unprocessable, why));
        // Stored and answered in one job: the reply with the id goes out only after the save
        // returned Ok.
        bool stored = m_writers.submit([this, reply, request, verified] {
            int64_t id = 0;
            std::string refusal;
            Outcome o = request.kind == "round"
                            ? m_proofs->saveRound(request.db, request.caller, request.proof, *verified, unixNow(), id,
                                                  refusal)
                            : m_proofs->saveStop(request.caller, request.proof, *verified, unixNow(), id);
            if (o == Outcome::Illegal) return reply(failure(Failure::Unprocessable, refusal));
            if (o != Outcome::Ok) return reply(failure(failureOf(o)));
            Json answer = newObject();
            // JSON numbers are doubles here, exact for ids up to 2^53.
            cJSON_AddNumberToObject(answer.get(), "id", double(id));
            cJSON_AddStringToObject(answer.get(), "total", verified->total.c_str());
            cJSON_AddStringToObject(answer.get(), "loose_nuts", verified->looseNuts.c_str());
            cJSON_AddStringToObject(answer.get(), "detail", verified->detail.c_str());
            cJSON_AddStringToObject(answer.get(), "outcome", verified->outcome.c_str());
            reply(jsonResponse(200, answer.get()));
        });
        // The job was not taken, so nothing else would answer this call.
        if (!stored) reply(failure(Failure::Busy, {}, 1));
    });
    if (!queued) call.fail(Failure::Busy, "the referee is saturated", 1);
}

// The path's player says whose proof is wanted, the signed-in name says who is asking; the store
// gets both and decides whether the asker may read it.
void Api::getProof(Call& call) {
    if (!m_proofs) return call.fail(Failure::NotFound, "this service keeps no proofs");
    const std::string& db = call.segment(2);
    const std::string& gameId = call.segment(3);
    const std::string& player = call.segment(4);
    const std::string& round = call.segment(5);
    // The round is compared as text, so "01" or "+1" is refused and atoi below sees just "1", "2"
    // or "3".
    if (!validContainerName(db) || !validPlainText(gameId, kMaxGameId) || gameId.empty() || !validUserName(player) ||
        (round != "1" && round != "2" && round != "3"))
        return call.fail(Failure::BadRequest, "invalid match, player or round");
    std::string proof;
    Outcome o = m_proofs->roundProof(db, gameId, player, std::atoi(round.c_str()), call.user.name, proof);
    if (o == Outcome::Forbidden) return call.fail(Failure::Forbidden, "not a player of that match");
    if (o != Outcome::Ok) return call.fail(o, o == Outcome::NotFound ? "no proof of that round" : "");
    Json body = newObject();
    cJSON_AddStringToObject(body.get(), "proof", proof.c_str());
    call.answer(body.get());
}

}  // namespace svc
