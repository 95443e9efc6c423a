// Bytes written straight to the service's socket, for requests no HTTP client would send (a NUL in the
// request line, two body framings, a head sent one byte at a time).
#pragma once

#include <string>

namespace servertest {

struct RawAnswer {
    std::string bytes;         // everything the service sent back
    bool closed = false;       // the service closed the connection
    int status() const;        // of the first answer, 0 when there is none
    size_t answers() const;    // how many status lines came back
    std::string body() const;  // of the first answer
};

// Sends `request` to 127.0.0.1:`port` and reads until the service closes the connection or `waitMs`
// pass without a byte.
RawAnswer rawExchange(int port, const std::string& request, int waitMs = 1500);

// Connects, sends `head` one byte every `gapMs`, and tells after how many milliseconds the service
// closed the connection (-1 when it was still open after the whole head, which it then answered).
long dripHead(int port, const std::string& head, int gapMs);

}  // namespace servertest
