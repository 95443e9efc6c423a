// A picture that arrived over the network, checked and stored: it must be a PNG that decodes within
// the limits, and it is written back as PNG (atomically) in the writable directory.
#pragma once

#include <string>

#include "engine/Image.h"

namespace tvo {
class HttpResponse;
}

class DownloadedPicture {
public:
    // Decodes the response body and writes it as "<tag>.png" in the writable directory; on success
    // `path` is the full path of the file. Any failure is logged and leaves no file behind.
    [[nodiscard]] static bool store(tvo::HttpResponse* response, const std::string& tag,
                                    const tvo::Image::Limits& limits, std::string& path);
};
