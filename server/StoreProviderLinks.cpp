// The Store's operations on accounts made from an identity provider's sign-in, and the device unlink of
// a sign-out.
#include "server/Store.h"

namespace svc {

namespace {

bool ok(SqlStatus s) { return s == SqlStatus::Ok; }

}  // namespace

// The join with users means a binding whose account row is gone gives NotFound, the same as no
// binding at all. `out` is written only when the result is Ok.
Outcome Store::providerAccount(const std::string& provider, const std::string& subject, UserRow& out) {
    SqlRows rows;
    SqlStatus s = m_db.read([&](SqlConn& conn) {
        return conn.run(
            "SELECT u.id, u.name, u.email, u.pw_hash FROM provider_links p JOIN users u ON u.id = p.user_id "
            "WHERE p.provider = $1 AND p.subject = $2",
            {sqlText(provider), sqlText(subject)}, &rows);
    });
    if (!ok(s)) return Outcome::Internal;
    if (rows.empty()) return Outcome::NotFound;
    // The braces fill UserRow by position, so the SELECT list must keep the order id, name, email,
    // passwordHash.
    out = {rows.integer(0, 0), rows.text(0, 1), rows.text(0, 2), rows.text(0, 3)};
    return Outcome::Ok;
}

Outcome Store::bindProviderAccount(const std::string& provider, const std::string& subject, int64_t userId) {
    Outcome outcome = Outcome::Internal;
    SqlStatus s = m_db.write([&](SqlConn& conn) {
        SqlRows rows;
        SqlStatus st = conn.run(
            "INSERT INTO provider_links(provider, subject, user_id) VALUES ($1, $2, $3) "
            "ON CONFLICT DO NOTHING RETURNING user_id",
            {sqlText(provider), sqlText(subject), sqlInt(userId)}, &rows);
        // A conflicting insert is skipped without an SQL error and returns no row, so an empty
        // result means Taken and the existing binding stays as it was.
        if (ok(st)) outcome = rows.empty() ? Outcome::Taken : Outcome::Ok;
        return st;
    });
    return ok(s) ? outcome : Outcome::Internal;
}

// The conditions sit in the DELETE itself, so an account with a password or a binding is left
// alone. The result is Ok then too, and a caller cannot tell it from a removal. The sessions go
// only after the user row was really deleted.
Outcome Store::dropUnboundAccount(int64_t userId) {
    return ok(m_db.write([&](SqlConn& conn) {
        SqlRows rows;
        SqlStatus st = conn.run(
            "DELETE FROM users WHERE id = $1 AND pw_hash = '' AND NOT EXISTS "
            "(SELECT 1 FROM provider_links WHERE user_id = $1) RETURNING id",
            {sqlInt(userId)}, &rows);
        if (!ok(st) || rows.empty()) return st;
        return conn.run("DELETE FROM sessions WHERE user_id = $1", {sqlInt(userId)});
    }))
               ? Outcome::Ok
               : Outcome::Internal;
}

Outcome Store::unlinkDevice(const std::string& tokenHash, const std::string& user) {
    Outcome outcome = Outcome::Internal;
    SqlStatus s = m_db.write([&](SqlConn& conn) {
        SqlRows rows;
        SqlStatus st = conn.run("SELECT id, user_name FROM devices WHERE token_hash = $1" + conn.lockRows("devices"),
                                {sqlText(tokenHash)}, &rows);
        if (!ok(st)) return st;
        if (rows.empty()) {
            outcome = Outcome::NotFound;
            // Ok here is the status of the transaction, not the answer: any other status would
            // turn NotFound or Forbidden into Internal at the end.
            return SqlStatus::Ok;
        }
        // A null user name means no account holds the device, so unlinking the same device twice
        // gives Ok both times.
        if (!rows.isNull(0, 1) && rows.text(0, 1) != user) {
            outcome = Outcome::Forbidden;
            return SqlStatus::Ok;
        }
        const int64_t device = rows.integer(0, 0);
        // The next player on the device must not read the old account's messages.
        st = conn.run("UPDATE devices SET user_name = NULL WHERE id = $1", {sqlInt(device)});
        if (ok(st)) st = conn.run("DELETE FROM messages WHERE device_id = $1", {sqlInt(device)});
        if (ok(st)) outcome = Outcome::Ok;
        return st;
    });
    return ok(s) ? outcome : Outcome::Internal;
}

}  // namespace svc
