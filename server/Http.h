// A request as the service's handlers see it and the response they produce; the HTTP library stays in
// HttpServer.cpp. A handler answers by calling its Reply once, at once or later from another thread
// (password hashing, long polls); the connection waits meanwhile without holding a thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/Text.h"

namespace svc {

struct Request {
    std::string method;
    std::string target;                                        // exactly as sent: path and query
    Target parsed;                                             // decoded segments and query
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    std::string clientAddress;

    const std::string* header(std::string_view lowerName) const {
        for (const auto& [name, value] : headers)
            if (name == lowerName) return &value;
        return nullptr;
    }
};

struct Response {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    int fileFd = -1;  // a static file: sent from this descriptor, which the server closes
    uint64_t fileSize = 0;
};

using Reply = std::function<void(Response)>;

}  // namespace svc
