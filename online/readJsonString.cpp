/*
 * Walks the object's members itself to match the exact key; a same-named member that holds no
 * string is passed over.
 */
#include "online/readJsonString.h"

#include <cJSON.h>

#include <cstring>

std::string readJsonString(const cJSON* object, const char* key) {
    if (!object || !key || !cJSON_IsObject(object)) return {};
    for (const cJSON* member = object->child; member; member = member->next) {
        if (member->string && std::strcmp(member->string, key) == 0 && cJSON_IsString(member) && member->valuestring)
            return member->valuestring;
    }
    return {};
}
