#include "desktop/ConnectivityCheck.h"

#include <utility>

namespace tvo::desktop {

ConnectivityCheck::ConnectivityCheck(std::string url, std::unique_ptr<HttpTransport> transport)
    : m_url(std::move(url)), m_http(std::move(transport)) {
    m_http.setQuiet(true);  // an unreachable service is an answer, not a failure to log
}

void ConnectivityCheck::start() {
    if (m_running) return;
    m_running = true;
    // Not autoreleased: a check or fetch may run where no frame drains the pool.
    auto* request = new HttpRequest();
    request->setUrl(m_url);
    request->setConnectOnly(true);
    request->setTimeouts(m_connectTimeout, m_connectTimeout);
    request->setResponseCallback([this](HttpClient*, HttpResponse* response) {
        m_running = false;
        m_reachable = response->isSucceed();
        ++m_finished;
    });
    m_http.send(request);
    request->release();  // the client holds it until its completion has run
}

}  // namespace tvo::desktop
