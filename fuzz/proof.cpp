// The pit stop proof codec: the bytes are a proof as a client posts it (decoded from its base64).
// Any bytes give a proof or an error; a proof read, written and read again is the same proof, and
// its wire text reads back to it too.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "proof/ProofCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    tvo::proof::Proof proof;
    std::string error;
    if (!tvo::proof::decode(bytes, proof, error)) {
        FUZZ_CHECK(!error.empty(), "a refused proof without a reason");
        FUZZ_CHECK(proof == tvo::proof::Proof{}, "a refused proof left a half-read result");
        return 0;
    }
    const std::string again = tvo::proof::encode(proof);
    tvo::proof::Proof second;
    FUZZ_CHECK(tvo::proof::decode(again, second, error), "a proof written again does not read");
    FUZZ_CHECK(second == proof, "a proof written again reads as another proof");
    FUZZ_CHECK(tvo::proof::encode(second) == again, "writing a proof is not stable");
    tvo::proof::Proof fromText;
    FUZZ_CHECK(tvo::proof::decodeText(tvo::proof::toBase64(bytes), fromText, error) && fromText == proof,
               "the proof's wire text reads as another proof");
    return 0;
}
