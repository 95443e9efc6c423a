// Facebook sign-in: the game hands over the access token the Android side got, the identity provider
// vouches for it, and the provider's user id names the account (provider_links). The first sign-in makes
// the account, under the name asked for while it is free and under a numbered variant of it otherwise;
// the account has no password, so the Sign In form cannot open it.
#include <sodium.h>

#include "server/ApiCall.h"
#include "server/Log.h"

namespace svc {

namespace {

constexpr const char* kProvider = "facebook";
constexpr size_t kMaxToken = 4096;
constexpr size_t kMaxEmail = 254;
constexpr size_t kNameCharacters = 10;  // the game's account names are at most 10 characters
constexpr int kVariants = 200;

Response invalidInput(const char* message) {
    Response r;
    r.status = 422;
    r.body = errorBody(message);
    return r;
}

// `text` cut to its first `count` UTF-8 characters (the text is valid UTF-8).
std::string firstCharacters(const std::string& text, size_t count) {
    size_t i = 0;
    for (size_t n = 0; i < text.size() && n < count; ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(0, i);
}

std::string trimmedSpaces(const std::string& text) {
    const size_t a = text.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return text.substr(a, text.find_last_not_of(' ') - a + 1);
}

// The k-th name tried: the name itself, then "<first characters><k+1>" within the length limit.
std::string nameVariant(const std::string& name, int k) {
    if (k == 0) return name;
    const std::string number = std::to_string(k + 1);
    return trimmedSpaces(firstCharacters(name, kNameCharacters - number.size())) + number;
}

bool reservedName(const std::string& name) {
    std::string lower;
    for (char c : name) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return lower == "none";  // the game's signed-out marker
}

Response signedIn(const UserRow& user, const std::string& token) {
    Json body = newObject();
    cJSON* users = cJSON_AddArrayToObject(body.get(), "users");
    cJSON* entry = cJSON_CreateObject();
    cJSON_AddStringToObject(entry, "name", user.name.c_str());
    cJSON_AddStringToObject(entry, "email", user.email.c_str());
    cJSON_AddItemToArray(users, entry);
    cJSON_AddStringToObject(body.get(), "token", token.c_str());
    return jsonResponse(200, body.get());
}

}  // namespace

void Api::facebookSignIn(Call& call) {
    const char* token = stringMember(call.body.get(), "token");
    const char* name = stringMember(call.body.get(), "name");
    const char* email = stringMember(call.body.get(), "email");
    if (!token || !*token || !validPlainText(token, kMaxToken)) return call.reply(invalidInput("invalid token"));
    const std::string wanted = name ? trimmedSpaces(firstCharacters(name, kNameCharacters)) : std::string();
    if (!name || !validUserName(name) || wanted.empty()) return call.reply(invalidInput("invalid name"));
    if (!email) email = "";
    if (!validPlainText(email, kMaxEmail)) return call.reply(invalidInput("invalid e-mail"));
    if (!m_identity.configured()) {
        Response r;
        r.status = 503;
        r.body = errorBody("facebook sign-in is not available");
        return call.reply(r);
    }
    double retryAfter = 0;
    Outcome limited = rateLimit(clientAddress(call.request), "", retryAfter);
    if (limited != Outcome::Ok)
        return call.fail(limited == Outcome::Limited ? Failure::RateLimited : Failure::Internal, {}, retryAfter);

    std::string subject;
    switch (m_identity.inspect(token, unixNow(), subject)) {
        case IdentityProvider::Verdict::Valid: break;
        case IdentityProvider::Verdict::Invalid: return call.fail(Failure::NotSignedIn, "facebook sign-in refused");
        case IdentityProvider::Verdict::Unreachable:
            return call.fail(Failure::Busy, "facebook cannot be reached, try again", 5);
    }

    const std::string session = randomHex(32);
    const int64_t now = unixNow();
    UserRow user;
    Outcome bound = m_store.providerAccount(kProvider, subject, user);
    if (bound == Outcome::Ok) {
        if (m_store.createSession(user.id, sha256Hex(session), now) != Outcome::Ok) return call.fail(Failure::Internal);
        return call.reply(signedIn(user, session));
    }
    if (bound != Outcome::NotFound) return call.fail(Failure::Internal);

    // A new account: the first free name among the variants; no password hash, so no password opens it.
    for (int k = 0; k < kVariants; ++k) {
        const std::string candidate = nameVariant(wanted, k);
        if (candidate.empty() || reservedName(candidate) || !validUserName(candidate)) continue;
        int64_t pick = static_cast<int64_t>(randombytes_random()) << 30 | randombytes_random() >> 2;
        Outcome made = m_store.createUser(candidate, email, "", pick, sha256Hex(session), now, user);
        if (made == Outcome::Taken) continue;
        if (made != Outcome::Ok) return call.fail(Failure::Internal);
        Outcome link = m_store.bindProviderAccount(kProvider, subject, user.id);
        if (link == Outcome::Ok) return call.reply(signedIn(user, session));
        // Another sign-in of the same provider user bound first: its account is this user's.
        m_store.dropUnboundAccount(user.id);
        if (link != Outcome::Taken || m_store.providerAccount(kProvider, subject, user) != Outcome::Ok ||
            m_store.createSession(user.id, sha256Hex(session), now) != Outcome::Ok)
            return call.fail(Failure::Internal);
        return call.reply(signedIn(user, session));
    }
    logLine("facebook sign-in: no free variant of the name asked for");
    call.fail(Failure::Conflict, "no free name");
}

}  // namespace svc
