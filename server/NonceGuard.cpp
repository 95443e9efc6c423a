/*
 * Sorts nonces into a ring of tables by the generation their expiry falls in, so that a whole
 * table can be emptied once its generation is past. keyOf picks the two tables that matter,
 * insertSql records a nonce only when neither holds it, and expiredSlot and mayEmpty tell which
 * table may be emptied and when.
 */
#include "server/NonceGuard.h"

#include "protocol/Hex.h"

namespace svc {

namespace {

// Rounds down for negative times too: with generations of 100 s, -1 gives -1 and -101 gives -2.
int64_t generationOf(int64_t t) {
    return t >= 0 ? t / NonceGuard::kGenerationSeconds : -((-t - 1) / NonceGuard::kGenerationSeconds) - 1;
}

int slotOf(int64_t generation) {
    int64_t s = generation % NonceGuard::kSlots;
    return static_cast<int>(s < 0 ? s + NonceGuard::kSlots : s);
}

}  // namespace

bool NonceGuard::keyOf(const std::string& hex, int64_t expires, int64_t now, Key& out) {
    if (!tvo::protocol::fromHex(hex, out.bytes.data(), out.bytes.size())) return false;
    out.literal = "\\x" + tvo::protocol::toHex(out.bytes.data(), out.bytes.size());
    int64_t own = generationOf(expires), current = generationOf(now);
    out.own = slotOf(own);
    // Expiries in the window run from now to two windows ahead: the current generation and the next.
    out.other = slotOf(own == current ? own + 1 : own - 1);
    return true;
}

int NonceGuard::expiredSlot(int64_t now) { return slotOf(generationOf(now) - 1); }

// The statement returns a row for a new nonce and none for one already recorded.
std::string NonceGuard::insertSql(const Key& key, int param) {
    std::string p = "$" + std::to_string(param) + "::bytea";
    return "INSERT INTO " + table(key.own) + "(nonce) SELECT " + p + " WHERE NOT EXISTS (SELECT 1 FROM " +
           table(key.other) + " WHERE nonce = " + p + ") ON CONFLICT DO NOTHING RETURNING 1";
}

// False in a generation's last 60 s, so that an emptying does not run on into the next one, when
// expiredSlot names another table.
bool NonceGuard::mayEmpty(int64_t now) {
    int64_t intoGeneration = now - generationOf(now) * kGenerationSeconds;
    return intoGeneration < kGenerationSeconds - 60;
}

}  // namespace svc
