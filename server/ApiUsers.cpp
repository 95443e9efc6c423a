// Accounts: create, sign in, sign out, look up, sample.
#include <sodium.h>

#include <algorithm>

#include "server/ApiCall.h"
#include "server/InputRules.h"
#include "server/Log.h"

namespace svc {

namespace {

// Creating an account and signing in run in two halves: the handler checks the input, asks the
// rate limit and looks up the name, then m_hasher's queue does the slow password work, writes to
// the store and replies. Both end in signedInAnswer, which gives out the plain session token while
// the store gets its SHA-256; signOut finds the session by the same hash. Looking up and sampling
// users answer directly and print each user through userJson.
constexpr size_t kMaxPassword = 1024;
constexpr size_t kMaxEmail = 254;
constexpr size_t kSample = 100;

// A null email leaves the member out altogether, which is how other people's addresses are kept
// out of an answer. The caller owns the result until it is added to an array.
cJSON* userJson(const std::string& name, const std::string* email) {
    cJSON* user = cJSON_CreateObject();
    cJSON_AddStringToObject(user, "name", name.c_str());
    if (email) cJSON_AddStringToObject(user, "email", email->c_str());
    return user;
}

Response signedInAnswer(const UserRow& user, const std::string& token) {
    Json body = newObject();
    cJSON* users = cJSON_AddArrayToObject(body.get(), "users");
    cJSON_AddItemToArray(users, userJson(user.name, &user.email));
    cJSON_AddStringToObject(body.get(), "token", token.c_str());
    return jsonResponse(200, body.get());
}

}  // namespace

void Api::createUser(Call& call) {
    const char* name = stringMember(call.body.get(), "name");
    const char* password = stringMember(call.body.get(), "password");
    const char* email = stringMember(call.body.get(), "email");
    if (!name) return call.fail(Failure::Invalid, "invalid name: a name is needed");
    // An empty text means that the name is fine; otherwise it is the reason shown to the client.
    if (std::string problem = newNameProblem(name); !problem.empty()) return call.fail(Failure::Invalid, problem);
    // strlen counts bytes, not characters, so a password in UTF-8 may reach the limit with fewer
    // than 1024 characters.
    if (!password || !*password || std::strlen(password) > kMaxPassword)
        return call.fail(Failure::Invalid, "invalid password: 1 to 1024 bytes");
    if (!email) email = "";
    if (!validPlainText(email, kMaxEmail)) return call.fail(Failure::Invalid, "invalid e-mail");
    double retryAfter = 0;
    // Placed after the checks of form and before the lookup and the hash, so a limited caller
    // cannot make the service hash.
    Outcome limited = rateLimit(clientAddress(call.request), name, retryAfter);
    if (limited != Outcome::Ok)
        return call.fail(limited == Outcome::Limited ? Failure::RateLimited : Failure::Internal, {}, retryAfter);
    UserRow existing;
    // Saves a hash for a name already taken, but does not settle it: another request may take the
    // name while this one is queued, and then createUser's outcome in the job is what gets
    // answered.
    if (m_store.userByName(name, existing) == Outcome::Ok) return call.fail(Failure::NameTaken);

    Reply reply = call.reply;
    // The three pointers lead into the call's body, so the job gets copies.
    std::string n = name, p = password, e = email;
    bool queued = m_hasher.submit([this, reply, n, p, e] {
        std::string encoded = m_hasher.hash(p);
        if (encoded.empty()) return reply(failure(Failure::Internal));
        std::string token = randomHex(32);
        // Shifts bind tighter than |, so 32 bits above 30 bits give a number from 0 to 2^62 - 1:
        // draws of 1 and 4 make 2^30 + 1 = 1073741825.
        int64_t pick = static_cast<int64_t>(randombytes_random()) << 30 | randombytes_random() >> 2;
        UserRow user;
        Outcome o = m_store.createUser(n, e, encoded, pick, sha256Hex(token), unixNow(), user);
        if (o != Outcome::Ok) return reply(failure(failureOf(o)));
        reply(signedInAnswer(user, token));
    });
    if (!queued) call.fail(Failure::Busy, {}, 1);
}

void Api::authenticate(Call& call) {
    const char* name = stringMember(call.body.get(), "name");
    const char* password = stringMember(call.body.get(), "password");
    if (!name || !password || std::strlen(password) > kMaxPassword)
        return call.fail(Failure::Invalid, "name and password needed");
    // A name that no account can have is answered like a wrong password.
    if (!validUserName(name)) return call.fail(Failure::WrongLogin);
    double retryAfter = 0;
    Outcome limited = rateLimit(clientAddress(call.request), name, retryAfter);
    if (limited != Outcome::Ok)
        return call.fail(limited == Outcome::Limited ? Failure::RateLimited : Failure::Internal, {}, retryAfter);
    UserRow user;
    Outcome found = m_store.userByName(name, user);
    // Just a store failure ends the call here; an unknown name goes on to the hasher, so that the
    // answer does not tell the two cases apart.
    if (found == Outcome::Internal) return call.fail(Failure::Internal);

    Reply reply = call.reply;
    // Tested last in the job's &&: placed first, it would skip the verify for an unknown name and
    // make that answer faster.
    bool known = found == Outcome::Ok;
    std::string p = password;
    bool queued = m_hasher.submit([this, reply, user, known, p] {
        // An unknown name is checked against the decoy so that it costs what a wrong password costs.
        bool match = m_hasher.verify(known ? user.passwordHash : m_hasher.decoy(), p) && known;
        if (!match) return reply(failure(Failure::WrongLogin));
        // The token is made after the password matched, so a failed sign-in leaves no session.
        std::string token = randomHex(32);
        if (m_store.createSession(user.id, sha256Hex(token), unixNow()) != Outcome::Ok)
            return reply(failure(Failure::Internal));
        reply(signedInAnswer(user, token));
    });
    if (!queued) call.fail(Failure::Busy, {}, 1);
}

void Api::signOut(Call& call) {
    const std::string* auth = call.request.header("authorization");
    // Skips the 7 characters of "Bearer ". The header is used without a test, so the call must
    // already have been admitted with a token.
    Outcome o = m_store.deleteSession(sha256Hex(auth->substr(7)));
    if (o != Outcome::Ok) return call.fail(o);
    Json body = newObject();
    call.answer(body.get());
}

void Api::getUser(Call& call) {
    const std::string& name = call.segment(2);
    // A malformed name is answered as an absent user, without asking the store.
    if (!validUserName(name)) return call.fail(Failure::NotFound, "no such user");
    UserRow user;
    Outcome o = m_store.userByName(name, user);
    if (o != Outcome::Ok) return call.fail(o, o == Outcome::NotFound ? "no such user" : "");
    Json body = newObject();
    cJSON* users = cJSON_AddArrayToObject(body.get(), "users");
    // The e-mail only for the caller's own record.
    cJSON_AddItemToArray(users, userJson(user.name, user.id == call.user.id ? &user.email : nullptr));
    call.answer(body.get());
}

void Api::getAllUsers(Call& call) {
    std::vector<std::string> names;
    // Drawn from the same range as the pick given to createUser, 0 to 2^62 - 1.
    int64_t start = static_cast<int64_t>(randombytes_random()) << 30 | randombytes_random() >> 2;
    Outcome o = m_store.sampleUserNames(start, kSample, names);
    if (o != Outcome::Ok) return call.fail(o);
    // Shuffles from the end, so the answer does not show the store's order: with 3 names, the last
    // is swapped with one of indexes 0 to 2, then the second with 0 or 1. Lists of 0 or 1 names
    // skip the loop.
    for (size_t i = names.size(); i > 1; --i)
        std::swap(names[i - 1], names[randombytes_uniform(static_cast<uint32_t>(i))]);
    Json body = newObject();
    cJSON* users = cJSON_AddArrayToObject(body.get(), "users");
    for (const std::string& name : names) cJSON_AddItemToArray(users, userJson(name, nullptr));
    call.answer(body.get());
}

}  // namespace svc
