/*
 * Takes a downloaded body through format check, decoding and re-encoding to a PNG file, stopping
 * at the first step that fails.
 */
#include "menus/DownloadedPicture.h"

#include "engine/FileUtils.h"
#include "engine/HttpResponse.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/TextureCache.h"

using namespace tvo;

bool DownloadedPicture::store(HttpResponse* response, const std::string& tag, const Image::Limits& limits,
                              std::string& path) {
    const std::vector<char>* body = response->getResponseData();
    const auto* bytes = reinterpret_cast<const uint8_t*>(body->data());
    // The format is detected from the bytes themselves, so an error page sent in place of a
    // picture stops here, before any decoding.
    if (Image::detectFormat(bytes, body->size()) != Image::Format::PNG) {
        log("DOWNLOAD: %s: answer is not a PNG picture (%zu bytes); nothing stored", tag.c_str(), body->size());
        return false;
    }
    RefPtr<Image> image(Image::create());
    std::string error;
    // Decoding comes before the target is touched, so a broken download leaves an earlier picture
    // of the same tag in place.
    if (!image->initWithImageData(bytes, body->size(), limits, &error)) {
        log("DOWNLOAD: %s: picture does not decode: %s; nothing stored", tag.c_str(), error.c_str());
        return false;
    }
    const std::string target = FileUtils::getInstance()->getWritablePath() + tag + ".png";
    if (!image->saveToPNG(target)) {
        log("DOWNLOAD: %s: cannot write %s; nothing stored", tag.c_str(), target.c_str());
        return false;
    }
    // A second download rewrites the same file: drop the old picture from the cache.
    TextureCache::getInstance()->removeTextureForKey(target);
    // Set only on success; after a failure the caller's string is unchanged.
    path = target;
    return true;
}
