// The friend list the Android side delivers: the text is split into friends and handed to the
// callback the bridge calls, which gives it to the hub.
#include "fuzz/FuzzSupport.h"
#include "social/FBCallbacks.h"
#include "social/FBFriend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::hub();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<FBFriend> friends = parseFriendList(text);
    // Every name with its ";" gives back the text up to its last ";".
    std::string joined;
    for (const FBFriend& f : friends) {
        FUZZ_CHECK(f.id == f.name, "a friend whose id is not its name");
        joined += f.name + ";";
    }
    const size_t last = text.rfind(';');
    FUZZ_CHECK(joined == (last == std::string::npos ? std::string() : text.substr(0, last + 1)),
               "the friends do not give back the list");
    getFriendListCallback(size % 2 == 0, friends);
    fuzz::settle();
    return 0;
}
