// The pure rules of serving a file: its content type by name, and the reading of the request headers
// that decide between a full answer, a compressed copy and 304 Not Modified.
#pragma once

#include <string>
#include <string_view>

namespace svc {

// The Content-Type of a file by its name's suffix; application/octet-stream for anything unknown.
const char* contentTypeOf(std::string_view path);

// Whether an Accept-Encoding value allows `coding` ("gzip", "br"): named with a q above 0, or covered
// by "*" without being refused by name. A missing header allows none of them.
bool acceptsEncoding(const std::string* acceptEncoding, std::string_view coding);

// Whether an If-None-Match value names `tag` (the weak comparison the header asks for) or is "*".
bool matchesEntityTag(const std::string* ifNoneMatch, std::string_view tag);

}  // namespace svc
