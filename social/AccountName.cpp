/*
 * Shapes typed names into account names and addresses, and filters those from the service,
 * rejecting unfit ones whole.
 */
#include "social/AccountName.h"

#include "engine/Utf8.h"
#include "state/BuildSettings.h"

namespace AccountName {

namespace {

bool hasControlCharacter(const std::string& text) {
    // Unsigned matters: where char is signed, UTF-8 bytes from 0x80 up would be negative and pass
    // for control characters.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

}  // namespace

std::string userNameFrom(const std::string& typed) { return tvo::utf8::prefix(typed, kMaxNameCharacters); }

std::string emailFrom(const std::string& typed) { return typed + BuildSettings::mailDomainSuffix(); }

bool isUsableUserName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxServiceNameBytes && !hasControlCharacter(name);
}

std::string usableEmail(const std::string& email) {
    if (email.size() > kMaxServiceEmailBytes || hasControlCharacter(email)) return {};
    return email;
}

}  // namespace AccountName
