// Push: device ids, registration, sending, and the device side (long-poll fetch, acknowledge). A
// device token is the device's credential for its queue, so the service keeps only its SHA-256, and a
// sender only ever sees the recipient's devices by their public ids.
#include <cstdlib>

#include "server/ApiCall.h"

namespace svc {

namespace {

// A message travels from sendPush into the store's queue, and m_waiters is then woken for each
// device it was queued for. fetchMessages either reads the queue at once or leaves its reply with
// m_waiters, and both ways shape their answer in messagesAnswer; ackMessages takes back the ids
// handed out there. The calls that take a device token check its form and look it up by its hash,
// so a malformed token and an unknown one get the same answer.
constexpr size_t kMaxPayloadMembers = 64;
constexpr size_t kMaxAckIds = 1000;

// The token member carries different things: registerDevice puts the device's own token there,
// sendPush the public id. The caller owns the returned item until it is added to an array.
cJSON* notification(const std::string& user, const char* message, const std::string& type, const std::string& token) {
    cJSON* item = cJSON_CreateObject();
    cJSON_AddStringToObject(item, "user", user.c_str());
    cJSON_AddStringToObject(item, "message", message);
    cJSON_AddStringToObject(item, "type", type.c_str());
    cJSON_AddStringToObject(item, "token", token.c_str());
    return item;
}

// Builds a Response instead of answering a call, because the waiter's callback has just a Reply to
// work with.
Response messagesAnswer(Outcome o, const std::vector<MessageRow>& messages) {
    if (o != Outcome::Ok) return failure(failureOf(o));
    Json body = newObject();
    cJSON* list = cJSON_AddArrayToObject(body.get(), "messages");
    for (const MessageRow& m : messages) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddStringToObject(item, "id", m.id.c_str());
        // The payload is stored as text and parsed again so that it goes out as a nested object.
        // Text that does not parse becomes {}, so the message still reaches the device with an id
        // it can acknowledge.
        cJSON* payload = cJSON_ParseWithLength(m.payload.data(), m.payload.size());
        cJSON_AddItemToObject(item, "payload", payload ? payload : cJSON_CreateObject());
        cJSON_AddItemToArray(list, item);
    }
    return jsonResponse(200, body.get());
}

}  // namespace

void Api::newDevice(Call& call) {
    double retryAfter = 0;
    // Asked before a token is made, so a limited caller adds no device. A limit is answered with
    // its waiting time, any other failure as internal.
    Outcome limited = rateLimit(clientAddress(call.request), "", retryAfter);
    if (limited != Outcome::Ok)
        return call.fail(limited == Outcome::Limited ? Failure::RateLimited : Failure::Internal, {}, retryAfter);
    // 32 random bytes print as 64 hex digits, the length the other handlers demand of a token.
    std::string token = randomHex(32);
    Outcome o = m_store.newDevice(sha256Hex(token), randomHex(8), unixNow());
    if (o != Outcome::Ok) return call.fail(o);
    Json body = newObject();
    cJSON_AddStringToObject(body.get(), "token", token.c_str());
    call.answer(body.get());
}

void Api::registerDevice(Call& call) {
    const char* token = stringMember(call.body.get(), "token");
    const char* user = stringMember(call.body.get(), "user");
    const char* type = stringMember(call.body.get(), "type");
    if (!token || !user || !type || !*type || !validPlainText(type, 32))
        return call.fail(Failure::BadRequest, "token, user and type needed");
    // The name in the body must be the signed-in one; the comparison is of text, since user.name
    // is a std::string.
    if (call.user.name != user) return call.fail(Failure::Forbidden, "a device is registered only for yourself");
    // A token of the wrong form cannot match a stored hash, so the store is not asked.
    if (!isHex(token, 64)) return call.fail(Failure::NotFound, "unknown device");
    DeviceRow device;
    Outcome o = m_store.registerDevice(sha256Hex(token), user, type, device);
    if (o != Outcome::Ok) return call.fail(o, o == Outcome::NotFound ? "unknown device" : "");
    Json body = newObject();
    cJSON* list = cJSON_AddArrayToObject(body.get(), "notifications");
    // Echoing the token reveals nothing new, as the caller has just sent it.
    cJSON_AddItemToArray(list, notification(user, "", type, token));
    call.answer(body.get());
}

// Sign-out: the device no longer receives the account's messages, and what was queued for it goes.
void Api::unlinkDevice(Call& call) {
    const std::string& token = call.segment(3);
    // A malformed token skips the store and is answered like an unknown one.
    Outcome o = isHex(token, 64) ? m_store.unlinkDevice(sha256Hex(token), call.user.name) : Outcome::NotFound;
    if (o == Outcome::Forbidden) return call.fail(o, "the device is linked to another account");
    if (o != Outcome::Ok) return call.fail(o, o == Outcome::NotFound ? "unknown device" : "");
    Json body = newObject();
    call.answer(body.get());
}

// The order matters: the payload's form, then the right to write to that player, then the queue,
// and the waiters last.
void Api::sendPush(Call& call) {
    const char* user = stringMember(call.body.get(), "user");
    const cJSON* payload = cJSON_GetObjectItemCaseSensitive(call.body.get(), "payload");
    if (!user || !validUserName(user) || !cJSON_IsObject(payload))
        return call.fail(Failure::BadRequest, "user and payload needed");
    size_t members = 0;
    // The count is raised for string members alone and the loop ends at the first bad one: the
    // 64th string passes, the 65th makes 65 > 64 and refuses the call.
    for (const cJSON* m = payload->child; m; m = m->next)
        if (!cJSON_IsString(m) || ++members > kMaxPayloadMembers)
            return call.fail(Failure::BadRequest, "payload must map at most 64 names to strings");
    Outcome shares = m_store.sharesMatch(call.user.name, user);
    // NotFound means that the two share no match, which is a matter of permission here, not a
    // missing resource.
    if (shares == Outcome::NotFound) return call.fail(Failure::Forbidden, "no match with that player");
    if (shares != Outcome::Ok) return call.fail(shares);
    std::vector<DeviceRow> devices;
    // The payload is printed from the parsed tree, so what is queued is JSON that messagesAnswer
    // can parse again.
    Outcome o = m_store.queueMessage(user, print(payload), unixNow(), m_config.queueCap, devices);
    if (o != Outcome::Ok) return call.fail(o);
    // Must follow the queueing: a fetch woken earlier could look before the message is there.
    for (const DeviceRow& d : devices) m_waiters.wake(d.id);
    // The payload's own "alert" text becomes the notification's message; without one the message
    // is empty.
    const char* alert = stringMember(payload, "alert");
    Json body = newObject();
    cJSON* list = cJSON_AddArrayToObject(body.get(), "notifications");
    for (const DeviceRow& d : devices)
        cJSON_AddItemToArray(list, notification(user, alert ? alert : "", d.type, d.publicId));
    call.answer(body.get());
}

// The device is found by the token in the path; the signed-in user plays no part in this handler.
void Api::fetchMessages(Call& call) {
    const std::string& token = call.segment(3);
    DeviceRow device;
    Outcome o = isHex(token, 64) ? m_store.deviceByToken(sha256Hex(token), device) : Outcome::NotFound;
    if (o != Outcome::Ok) return call.fail(o, o == Outcome::NotFound ? "unknown device" : "");
    long wait = 0;
    if (const std::string* w = queryValue(call.request.parsed, "wait")) {
        char* end = nullptr;
        wait = std::strtol(w->c_str(), &end, 10);
        // For "10x" end stops at the x, so trailing text is refused. An empty value needs its own
        // test, because end then already points at the terminator.
        if (w->empty() || *end != '\0' || wait < 0) return call.fail(Failure::BadRequest, "invalid wait");
        // The cap also keeps the later multiplication by 1000 small, as strtol returns the largest
        // long for a number that is too big.
        if (wait > static_cast<long>(m_config.maxWaitSeconds)) wait = static_cast<long>(m_config.maxWaitSeconds);
    }
    // Without a wait the answer goes out at once, even if the list is empty.
    if (wait == 0) {
        std::vector<MessageRow> messages;
        Outcome f = m_store.fetchMessages(device.id, unixNow() - m_config.messageMaxAge, m_config.queueCap, messages);
        return call.reply(messagesAnswer(f, messages));
    }
    Reply reply = call.reply;
    // The deadline is in milliseconds: a wait of 20 ends 20000 after now. The handler returns
    // right away and the callback answers later.
    m_waiters.wait(device.id, unixNowMs() + wait * 1000,
                   [reply](Outcome f, std::vector<MessageRow> messages) { reply(messagesAnswer(f, messages)); });
}

void Api::ackMessages(Call& call) {
    const std::string& token = call.segment(3);
    DeviceRow device;
    Outcome o = isHex(token, 64) ? m_store.deviceByToken(sha256Hex(token), device) : Outcome::NotFound;
    if (o != Outcome::Ok) return call.fail(o, o == Outcome::NotFound ? "unknown device" : "");
    const cJSON* ids = cJSON_GetObjectItemCaseSensitive(call.body.get(), "ids");
    if (!cJSON_IsArray(ids) || cJSON_GetArraySize(ids) > static_cast<int>(kMaxAckIds))
        return call.fail(Failure::BadRequest, "ids needed");
    std::vector<int64_t> list;
    for (const cJSON* id = ids->child; id; id = id->next) {
        // messagesAnswer sends ids as strings, which also carry values above 2^53 exactly; plain
        // numbers are accepted too.
        if (cJSON_IsString(id))
            list.push_back(std::strtoll(id->valuestring, nullptr, 10));
        else if (cJSON_IsNumber(id))
            list.push_back(static_cast<int64_t>(id->valuedouble));
        else
            return call.fail(Failure::BadRequest, "ids must be message ids");
    }
    // Reached only after the whole list was read, so one bad element refuses the call before any
    // message is acknowledged.
    Outcome a = m_store.ackMessages(device.id, list);
    if (a != Outcome::Ok) return call.fail(a);
    Json body = newObject();
    call.answer(body.get());
}

}  // namespace svc
