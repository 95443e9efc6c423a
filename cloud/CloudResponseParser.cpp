/*
 * Copies the members it recognises in a JSON answer into a CloudResponse and a CloudAnswerExtras.
 * Small typed readers check a member before its value is used, and eachObject passes the objects
 * of a list to a lambda that appends a complete record or returns without one. parse appends to
 * the lists without clearing them, so it expects fresh output objects. It owns the cJSON tree and
 * frees it last, after the texts have been copied out.
 */
#include "cloud/CloudResponseParser.h"

#include <cJSON.h>

#include <cmath>
#include <cstdio>

namespace tvo::cloud {

namespace {

// Null when the parent is not an object or lacks the key; the cJSON type checks accept null, so
// callers can test the result directly.
const cJSON* member(const cJSON* object, const char* key) {
    return cJSON_IsObject(object) ? cJSON_GetObjectItemCaseSensitive(object, key) : nullptr;
}

// On failure out keeps its old value, which lets optional members be read without looking at the
// result.
bool readText(const cJSON* object, const char* key, std::string& out) {
    const cJSON* item = member(object, key);
    if (!cJSON_IsString(item) || !item->valuestring) return false;
    out = item->valuestring;
    return true;
}

// An id may come as a string or as a whole number.
bool readId(const cJSON* object, const char* key, std::string& out) {
    if (readText(object, key, out)) return true;
    const cJSON* item = member(object, key);
    // Just below 2^53, up to which a double holds whole numbers exactly; a larger id could turn
    // into a neighbouring one.
    if (!cJSON_IsNumber(item) || !std::isfinite(item->valuedouble) || std::fabs(item->valuedouble) > 9.0e15)
        return false;
    char buffer[32];
    // Prints without an exponent, so 1e15 becomes "1000000000000000".
    std::snprintf(buffer, sizeof buffer, "%.0f", item->valuedouble);
    out = buffer;
    return true;
}

// A missing or unusable revision reads as 0.
long readRevision(const cJSON* object, const char* key) {
    const cJSON* item = member(object, key);
    if (!cJSON_IsNumber(item) || !std::isfinite(item->valuedouble) || std::fabs(item->valuedouble) > 9.0e15) return 0;
    return long(item->valuedouble);
}

bool readScore(const cJSON* object, const char* key, double& out) {
    const cJSON* item = member(object, key);
    // A number such as 1e999 parses to infinity and is refused here.
    if (!cJSON_IsNumber(item) || !std::isfinite(item->valuedouble)) return false;
    out = item->valuedouble;
    return true;
}

// The objects of an array member; nothing when it is missing or not an array.
template <typename Visit>
void eachObject(const cJSON* root, const char* key, Visit visit) {
    const cJSON* list = member(root, key);
    if (!cJSON_IsArray(list)) return;
    for (const cJSON* entry = list->child; entry; entry = entry->next)
        if (cJSON_IsObject(entry)) visit(entry);
}

}  // namespace

void CloudResponseParser::parse(const std::string& body, CloudResponse& out, CloudAnswerExtras& extras) {
    cJSON* root = cJSON_ParseWithLength(body.data(), body.size());
    // Covers text that does not parse (null) as well as a root of another type; cJSON_Delete
    // accepts null.
    if (!cJSON_IsObject(root)) {
        cJSON_Delete(root);
        return;
    }
    eachObject(root, "users", [&](const cJSON* e) {
        UserRecord user;
        if (!readText(e, "name", user.userName)) return;
        readText(e, "email", user.email);
        out.users.push_back(std::move(user));
    });
    eachObject(root, "documents", [&](const cJSON* e) {
        StoredDocument doc;
        if (!readText(e, "json", doc.jsonDoc) || !readId(e, "id", doc.docId)) return;
        doc.revision = readRevision(e, "revision");
        out.documents.push_back(std::move(doc));
    });
    // An insert names both the collection and the id, or neither counts.
    if (readText(root, "collection", out.collectionName) && readId(root, "id", out.docId)) {
        extras.insertRevision = readRevision(root, "revision");
    } else {
        // The collection may already have been read when the id turned out to be missing.
        out.collectionName.clear();
        out.docId.clear();
    }
    eachObject(root, "updated", [&](const cJSON* e) {
        StoredDocument doc;
        if (!readId(e, "id", doc.docId)) return;
        doc.revision = readRevision(e, "revision");
        extras.updated.push_back(std::move(doc));
    });
    eachObject(root, "scores", [&](const cJSON* e) {
        RankEntry entry;
        if (!readText(e, "user", entry.userName) || !readScore(e, "score", entry.score)) return;
        out.rankings.push_back(std::move(entry));
    });
    eachObject(root, "notifications", [&](const cJSON* e) {
        PushRecord record;
        if (!readText(e, "user", record.userName)) return;
        readText(e, "message", record.message);
        readText(e, "type", record.type);
        readText(e, "token", record.deviceToken);
        out.notifications.push_back(std::move(record));
    });
    eachObject(root, "messages", [&](const cJSON* e) {
        PushMessage message;
        if (!readId(e, "id", message.id)) return;
        // A message with an id is kept even without a payload; members that are not strings are
        // left out.
        const cJSON* payload = member(e, "payload");
        if (cJSON_IsObject(payload))
            for (const cJSON* m = payload->child; m; m = m->next)
                if (m->string && cJSON_IsString(m) && m->valuestring)
                    message.payload.emplace_back(m->string, m->valuestring);
        out.messages.push_back(std::move(message));
    });
    readText(root, "token", extras.token);
    cJSON_Delete(root);
}

}  // namespace tvo::cloud
