// Where a request nonce is kept so that a nonce seen within the signature window is refused, in the
// database on every engine (so a restart of the service forgets none) and in constant memory.
//
// Nonces live in three tables nonces_0..nonces_2 of 16-byte keys (the 32 hex digits decoded), one per
// generation of kGenerationSeconds by the request's expiry (its time stamp plus the window). A nonce
// goes into the table of its own generation; since every expiry still in the window lies within two
// neighbouring generations, the other live table is checked too, so a nonce is refused whatever time
// stamp comes with it. The third table holds an expired generation only: it is emptied whole (a
// truncate, not a row-by-row expiry) before its slot comes round again.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace svc {

class NonceGuard {
public:
    static constexpr int64_t kGenerationSeconds = 600;  // at least twice the signature window
    static constexpr int kSlots = 3;

    struct Key {
        std::array<unsigned char, 16> bytes{};
        std::string literal;  // "\x" and 32 lower-case hex digits: the bytes as a bytea parameter
        int own = 0;          // the table the nonce goes into
        int other = 0;        // the other table that may hold it
    };

    // The key of a nonce (32 hex digits) that expires at `expires`, seen at `now`; false when the
    // nonce is not 32 hex digits.
    static bool keyOf(const std::string& hex, int64_t expires, int64_t now, Key& out);
    // The table that holds only expired nonces at `now`, and may be emptied.
    static int expiredSlot(int64_t now);
    // False in the last minute before a generation starts: the next generation's table is about to be
    // used (by a process whose clock runs a little ahead), so nothing is emptied then.
    static bool mayEmpty(int64_t now);
    static std::string table(int slot) { return "nonces_" + std::to_string(slot); }
    // The statement that uses up the nonce given as parameter $`param` (a bytea literal): a row when
    // it was fresh, none when it was seen before.
    static std::string insertSql(const Key& key, int param);
};

}  // namespace svc
