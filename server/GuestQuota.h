// What another player may insert into one's "games_<owner>" collection: at most `documents` documents
// and `bytes` bytes of text naming that player, counted over what the collection holds. Without it a
// challenger could fill any player's match list (and every download of it) with documents of any size.
#pragma once

#include <cstddef>
#include <string>

#include "server/Store.h"

namespace svc {

struct GuestQuota {
    size_t documents = 200;
    size_t bytes = 1024 * 1024;
};

// What a write of the caller's puts into a collection: one new document of `bytes`, or (an update
// by key) `bytes` in place of every document whose first top-level member `key` is the string `value`.
struct GuestWrite {
    size_t bytes = 0;
    const std::string* key = nullptr;
    const std::string* value = nullptr;
};

// Ok when `caller` may make `write` in `collection` of `db`; Limited with a clear message in `why`
// when the quota would be passed. The owner, and collections of nobody, are not counted.
Outcome checkGuestQuota(Store& store, const GuestQuota& quota, const std::string& db, const std::string& collection,
                        const std::string& caller, const GuestWrite& write, std::string& why);

}  // namespace svc
