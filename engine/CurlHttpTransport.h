// The HTTP transport on libcurl's multi interface: every transfer is an easy handle on one multi
// handle, and poll() runs curl_multi_perform, which only does the socket work that is ready now.
// Names are looked up by libcurl's own resolver without blocking the caller.
#pragma once

#include <map>
#include <vector>

#include "engine/HttpTransport.h"

namespace tvo {

class CurlHttpTransport : public HttpTransport {
public:
    CurlHttpTransport();
    ~CurlHttpTransport() override;
    CurlHttpTransport(const CurlHttpTransport&) = delete;
    CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

    Id start(HttpTransferOptions options) override;
    void poll(std::vector<Finished>& finished) override;
    void cancel(Id id) override;
    void waitForActivity(int timeoutMs) override;

    struct Transfer;  // one easy handle and what it reads and writes (internal)

private:
    void* m_multi = nullptr;  // CURLM*
    Id m_lastId = 0;
    std::map<Id, Transfer*> m_transfers;
    std::vector<Finished> m_failedAtStart;  // reported by the next poll()
};

}  // namespace tvo
