// The promotion answer: the bytes are the body of a 200 answer from the promotion service, read
// by the hub's completion (JSON, the three string members). A promotion that is taken keeps only
// web addresses: the link it stores and the picture it asks for.
#include <cJSON.h>

#include "engine/HttpRequest.h"
#include "engine/HttpResponse.h"
#include "engine/UserDefault.h"
#include "fuzz/FuzzSupport.h"
#include "online/readJsonString.h"
#include "state/SettingsKeys.h"

namespace {

bool isWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    iphoneMainMenu* hub = fuzz::hub();
    // The reader itself, on every member name the answer has.
    if (cJSON* root = cJSON_ParseWithLength(reinterpret_cast<const char*>(data), size)) {
        for (const cJSON* m = root->child; m; m = m->next)
            if (m->string) (void)readJsonString(root, m->string);
        (void)readJsonString(root, "new_logo");
        (void)readJsonString(root->child, "url_link");
        cJSON_Delete(root);
    }

    tvo::RefPtr<tvo::HttpRequest> request(tvo::HttpRequest::create());
    request->setTag("NEW_GAME");
    tvo::RefPtr<tvo::HttpResponse> response(new tvo::HttpResponse(request.get()));
    response->release();
    response->setResponseCode(200);
    response->setSucceed(true);
    response->getResponseData()->assign(reinterpret_cast<const char*>(data),
                                        reinterpret_cast<const char*>(data) + size);

    tvo::UserDefault* settings = tvo::UserDefault::getInstance();
    settings->deleteValueForKey(SettingsKeys::kSavUrlLogo);
    tvo::HttpClient::getInstance()->clearRequestLog();
    hub->onNewLogoCallback(tvo::HttpClient::getInstance(), response.get());

    const std::string link = settings->getStringForKey(SettingsKeys::kSavUrlLogo, "");
    FUZZ_CHECK(link.empty() || isWebAddress(link), "a promotion link that is not a web address was stored");
    for (const auto& sent : tvo::HttpClient::getInstance()->requestLog())
        FUZZ_CHECK(isWebAddress(sent.url), "a promotion picture that is not a web address was requested");
    fuzz::settle();
    return 0;
}
