// Downloaded car art. Choosing a car whose pictures are not stored sends three requests (front
// right, rear right, rear left). Each answer is decoded (bounded) and written back as PNG in the
// writable directory, and its settings key records the file; the rear-left answer, the last of
// the three, decides: all three arrived -> the car is chosen, otherwise one failure message.
// A body that does not decode as a PNG is a failed answer: logged, no file, no key.

#include "engine/HttpClient.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "menus/DownloadedPicture.h"
#include "menus/MainMenuServices.h"
#include "menus/iphoneMainMenu.h"
#include "state/BuildSettings.h"

using namespace tvo;

namespace {
constexpr int kConnectTimeout = 100;

// Pictures from the network are untrusted: bounded in size before and after decoding.
const Image::Limits kCarArtLimits{2048, 2048, size_t(8) << 20};

void sendPicture(iphoneMainMenu* hub, const std::string& tag, const std::string& url) {
    HttpRequest* request = HttpRequest::create();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(url);
    request->setTag(tag);
    // The completion holds the hub, so an answer that arrives after the hub left its scene
    // still finds it.
    RefPtr<iphoneMainMenu> keep(hub);
    request->setResponseCallback([keep](HttpClient* c, HttpResponse* r) { keep->onImageDownloaded(c, r); });
    HttpClient::getInstance()->send(request);
}

// The car number at the end of a picture tag ("RearLeftCar12" -> 12), -1 when there is none.
int carOfTag(const std::string& tag) {
    size_t digits = tag.size();
    while (digits > 0 && tag[digits - 1] >= '0' && tag[digits - 1] <= '9') --digits;
    if (digits == tag.size() || tag.size() - digits > 3) return -1;
    return std::stoi(tag.substr(digits));
}
}  // namespace

void iphoneMainMenu::downLoadImage(int car) {
    showLoading();
    m_downloads.frontRightReceived = m_downloads.rearRightReceived = m_downloads.rearLeftReceived = false;
    m_downloads.pendingCar = car;

    const std::string n = std::to_string(car);
    sendPicture(this, "FrontRightCar" + n,
                std::string(BuildSettings::carFrontRightBaseUrl()) + "FrontRightCar" + n + ".png");
    sendPicture(this, "RearRightCar" + n, std::string(BuildSettings::carRearBaseUrl()) + "RearRightCar" + n + ".png");
    sendPicture(this, "RearLeftCar" + n, std::string(BuildSettings::carRearBaseUrl()) + "RearLeftCar" + n + ".png");
    HttpClient::getInstance()->setTimeoutForConnect(kConnectTimeout);
}

void iphoneMainMenu::onImageDownloaded(HttpClient* client, HttpResponse* response) {
    const std::string tag = response->getHttpRequest()->getTag();
    const int code = int(response->getResponseCode());
    log("status : %s", ("HTTP Status Code: " + std::to_string(code) + ", tag = " + tag).c_str());
    log("response code: %d", code);

    // The view prefix is the tag without the car number: one digit up to car 9, two above.
    const size_t cut = m_downloads.pendingCar <= 9 ? 1 : 2;
    const std::string prefix = tag.size() > cut ? tag.substr(0, tag.size() - cut) : std::string();
    // An answer left over from an earlier download (of another car) is stored but does not count
    // towards the download in progress.
    const bool forPendingCar = carOfTag(tag) == m_downloads.pendingCar;

    if (code == 200) {
        if (!response->isSucceed()) {
            log("response failed");
            log("error buffer: %s", response->getErrorBuffer());
            return;
        }
        std::string path;
        if (DownloadedPicture::store(response, tag, kCarArtLimits, path)) {
            UserDefault::getInstance()->setStringForKey(tag.c_str(), path);
            if (forPendingCar) {
                if (prefix == "FrontRightCar") m_downloads.frontRightReceived = true;
                if (prefix == "RearRightCar") m_downloads.rearRightReceived = true;
                if (prefix == "RearLeftCar") m_downloads.rearLeftReceived = true;
            }
        }
    }
    if (!forPendingCar) return;

    if (!(m_downloads.frontRightReceived && m_downloads.rearRightReceived && m_downloads.rearLeftReceived)) {
        if (prefix == "RearLeftCar") {
            hideLoading();
            MainMenuServices::showMessage("Car Downloading Failed! Try Again.", "Network Error!");
        }
        return;
    }
    hideLoading();
    chooseCar(m_downloads.pendingCar);
}
