// What another player may insert into one's "games_<owner>" collection: at most `documents` documents
// and `bytes` bytes of text naming that player, counted over what the collection holds. Without it a
// challenger could fill any player's match list (and every download of it) with documents of any size.
#pragma once

#include <cstddef>
#include <string>

#include "server/Store.h"

namespace svc {

struct GuestQuota {
    size_t documents = 32;
    size_t bytes = 1024 * 1024;
};

// Ok when `caller` may insert `newBytes` more into `collection` of `db`; Limited with a clear message
// in `why` when the quota would be passed. The owner, and collections of nobody, are not counted.
Outcome checkGuestQuota(Store& store, const GuestQuota& quota, const std::string& db, const std::string& collection,
                        const std::string& caller, size_t newBytes, std::string& why);

}  // namespace svc
