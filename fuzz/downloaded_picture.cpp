// The downloaded car picture path: the bytes are the body of a 200 answer to one of the three
// picture requests of a car download (or to the promotion picture), handed to the hub's
// completion as the HTTP client hands it over. The view is chosen by the body's length, so the
// art pack's pictures seed every view unchanged.
#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"
#include "engine/Image.h"
#include "engine/UserDefault.h"
#include "fuzz/FuzzSupport.h"
#include "state/SettingsKeys.h"

namespace {

constexpr int kCar = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    iphoneMainMenu* hub = fuzz::hub();
    static const char* const kViews[] = {"FrontRightCar", "RearRightCar", "RearLeftCar", "NEW_GAME_ICON"};
    const size_t view = size % 4;
    const std::string tag = view < 3 ? kViews[view] + std::to_string(kCar) : std::string(kViews[view]);

    tvo::RefPtr<tvo::HttpRequest> request(tvo::HttpRequest::create());
    request->setTag(tag);
    tvo::RefPtr<tvo::HttpResponse> response(new tvo::HttpResponse(request.get()));
    response->release();
    response->setResponseCode(200);
    response->setSucceed(true);
    response->getResponseData()->assign(reinterpret_cast<const char*>(data),
                                        reinterpret_cast<const char*>(data) + size);

    const std::string key = view < 3 ? tag : SettingsKeys::kSavPathLogo;
    tvo::UserDefault::getInstance()->deleteValueForKey(key.c_str());
    // The answers count towards a download of kCar: start one on each new hub, its requests dropped.
    static const iphoneMainMenu* downloading = nullptr;
    if (downloading != hub) {
        hub->downLoadImage(kCar);
        tvo::HttpClient::getInstance()->cancelAll();
        downloading = hub;
    }
    if (view < 3)
        hub->onImageDownloaded(tvo::HttpClient::getInstance(), response.get());
    else
        hub->onLogoDownloaded(tvo::HttpClient::getInstance(), response.get());

    // A picture that was kept is a PNG file that decodes within the download limits.
    const std::string stored = tvo::UserDefault::getInstance()->getStringForKey(key.c_str(), "");
    if (!stored.empty()) {
        tvo::RefPtr<tvo::Image> image(new tvo::Image());
        image->release();
        FUZZ_CHECK(image->initWithImageFile(stored, tvo::Image::Limits{2048, 2048, size_t(8) << 20}),
                   "a stored picture does not decode");
    }
    fuzz::settle();
    return 0;
}
