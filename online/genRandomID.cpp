#include "online/genRandomID.h"

#include <sodium.h>

std::string genRandomID() {
    // sodium_init is safe to call again; it sets up the random source on the first call.
    static const bool ready = sodium_init() >= 0;
    (void)ready;
    std::string id(10, 'A');
    for (char& letter : id) letter = char('A' + randombytes_uniform(26));
    return id;
}
