// Lower-case hex of a byte string, as signatures, nonces and tokens travel.
#pragma once

#include <cstddef>
#include <string>

namespace tvo::protocol {

inline std::string toHex(const unsigned char* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        out[2 * i] = digits[data[i] >> 4];
        out[2 * i + 1] = digits[data[i] & 15];
    }
    return out;
}

}  // namespace tvo::protocol
