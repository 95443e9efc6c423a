// The only engine file that speaks to libcurl (through CurlLibrary, loaded at the first transfer).
#include "engine/CurlHttpTransport.h"

#include <utility>

#include "engine/CurlLibrary.h"

namespace tvo {

namespace {

// Bounds the sum of all header bytes kept for one transfer, not a single line.
constexpr size_t kMaxHeaderBytes = 64 * 1024;

}  // namespace

// Everything libcurl needs while a transfer runs. libcurl holds plain pointers into this object
// (error buffer, call-back data, request body), so it lives on the heap at a fixed address and
// must leave the multi handle before it is deleted.
struct CurlHttpTransport::Transfer {
    Id id = 0;
    HttpTransferOptions options;
    HttpTransferResult result;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    bool tooLarge = false;

    ~Transfer() {
        // A transfer exists only once the library is loaded.
        if (easy) CurlLibrary::get()->easy_cleanup(easy);
        if (headers) CurlLibrary::get()->slist_free_all(headers);
    }
};

namespace {

size_t onBody(char* data, size_t size, size_t count, void* userp) {
    auto* t = static_cast<CurlHttpTransport::Transfer*>(userp);
    const size_t n = size * count;
    std::vector<char>& body = t->result.body;
    // Tested before storing, so the body never exceeds the limit, though it may reach it exactly.
    // With a limit of 100 and 90 bytes held, a chunk of 20 is refused whole and the 90 stay.
    if (body.size() + n > t->options.maxResponseBytes) {
        t->tooLarge = true;
        return 0;  // aborts the transfer with CURLE_WRITE_ERROR
    }
    body.insert(body.end(), data, data + n);
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* userp) {
    auto* t = static_cast<CurlHttpTransport::Transfer*>(userp);
    const size_t n = size * count;
    std::vector<char>& headers = t->result.headers;
    if (headers.size() + n > kMaxHeaderBytes) {
        // Shares the flag with onBody, so poll reports oversized headers as TooLarge too.
        t->tooLarge = true;
        return 0;
    }
    headers.insert(headers.end(), data, data + n);
    return n;
}

// Sets up everything the transfer sends; false when libcurl refuses an option.
bool configure(const CurlLibrary& curl, CURL* easy, CurlHttpTransport::Transfer* t) {
    const HttpTransferOptions& o = t->options;
    curl.easy_setopt(easy, CURLOPT_URL, o.url.c_str());
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed: a 3xx answer is delivered like any other response.
    curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which would be a hazard in a program with
    // several threads.
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(o.connectTimeout.count()));
    curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(o.totalTimeout.count()));
    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    // Lets poll get from a finished easy handle back to its Transfer.
    curl.easy_setopt(easy, CURLOPT_PRIVATE, t);
    // Only the connection is made, so the request and call-back options below do not apply.
    if (o.connectOnly) {
        curl.easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
        return true;
    }
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, t);
    curl.easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl.easy_setopt(easy, CURLOPT_HEADERDATA, t);
    // Stops a response early when the server announces its length; onBody covers those that do
    // not. poll maps both to TooLarge.
    curl.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(o.maxResponseBytes));
    // Never a null body pointer: curl would then read the body from its read call-back (stdin).
    const char* bodyData = o.body.empty() ? "" : o.body.data();
    const auto sendBody = [&] {
        curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(o.body.size()));
        // libcurl does not copy these bytes. They stay valid because they belong to t->options,
        // which lives as long as the handle. The explicit size lets a body contain zero bytes.
        curl.easy_setopt(easy, CURLOPT_POSTFIELDS, bodyData);
    };
    if (o.method == "GET") {
        curl.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (o.method == "POST") {
        curl.easy_setopt(easy, CURLOPT_POST, 1L);
        sendBody();
    } else if (o.method == "PUT") {
        // Replaces only the method word; the body set by sendBody makes libcurl send the request
        // the way it sends a POST.
        curl.easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
        sendBody();
    } else if (o.method == "DELETE") {
        curl.easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
        // Without a body the post fields stay unset, so no empty body is sent along.
        if (!o.body.empty()) sendBody();
    } else {
        // Method names are compared exactly, so "get" is refused as well.
        return false;
    }
    // Append returns the head of the list, which must be stored each time. The list stays with the
    // transfer because libcurl uses it without copying.
    for (const std::string& h : o.headers) t->headers = curl.slist_append(t->headers, h.c_str());
    if (t->headers) curl.easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
    return true;
}

}  // namespace

std::unique_ptr<HttpTransport> makeDefaultHttpTransport() { return std::make_unique<CurlHttpTransport>(); }

CurlHttpTransport::CurlHttpTransport() = default;

CurlHttpTransport::~CurlHttpTransport() {
    if (!m_multi) return;  // never started a transfer: libcurl was not even loaded
    const CurlLibrary* curl = CurlLibrary::get();
    for (auto& [id, t] : m_transfers) {
        // Detach first, then delete, since deleting cleans up the easy handle. The multi handle
        // goes last, once it is empty.
        curl->multi_remove_handle(static_cast<CURLM*>(m_multi), t->easy);
        delete t;
    }
    curl->multi_cleanup(static_cast<CURLM*>(m_multi));
}

// Hands back an id even when the transfer cannot start; the failure is queued and comes out of the
// next poll, so callers have one place to look for results.
HttpTransport::Id CurlHttpTransport::start(HttpTransferOptions options) {
    const Id id = ++m_lastId;
    auto* t = new Transfer();
    t->id = id;
    t->options = std::move(options);
    const char* refused = nullptr;
    const CurlLibrary* curl = CurlLibrary::get();
    // Created at the first transfer and shared by the later ones.
    if (curl && !m_multi) m_multi = curl->multi_init();
    t->easy = m_multi ? curl->easy_init() : nullptr;
    if (!curl) {
        refused = "libcurl cannot be loaded";
    } else if (!t->easy) {
        refused = "cannot create a transfer";
    } else if (!configure(*curl, t->easy, t)) {
        refused = "unsupported method";
    } else if (CURLMcode rc = curl->multi_add_handle(static_cast<CURLM*>(m_multi), t->easy); rc != CURLM_OK) {
        refused = curl->multi_strerror(rc);
    }
    if (refused) {
        HttpTransferResult result;
        result.error = refused;
        m_failedAtStart.push_back({id, std::move(result)});
        // Each refusal comes before the handle has joined the multi handle, so nothing has to be
        // detached.
        delete t;
        return id;
    }
    m_transfers[id] = t;
    return id;
}

// Appends to `finished` without clearing it, failed starts first. Transfers advance only when this
// is called, so it has to be called regularly.
void CurlHttpTransport::poll(std::vector<Finished>& finished) {
    for (Finished& f : m_failedAtStart) finished.push_back(std::move(f));
    m_failedAtStart.clear();
    if (!m_multi || m_transfers.empty()) return;
    const CurlLibrary* curl = CurlLibrary::get();
    auto* multi = static_cast<CURLM*>(m_multi);
    int running = 0;
    curl->multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl->multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl->easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        if (!t || !m_transfers.count(t->id)) continue;
        const Id id = t->id;
        // Copied out now, because msg is no longer valid once the handle is removed below.
        const CURLcode code = msg->data.result;
        HttpTransferResult& r = t->result;
        if (code == CURLE_OK) {
            r.outcome = HttpTransferResult::Outcome::Answered;
            // A connect-only transfer sends no request, so there is no status to read.
            if (!t->options.connectOnly) curl->easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &r.status);
        } else if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            // Decided before the general failure, since a refused chunk reaches us as a mere write
            // error.
            r.outcome = HttpTransferResult::Outcome::TooLarge;
        } else {
            r.outcome = HttpTransferResult::Outcome::Failed;
            // The buffer holds the more detailed message but may be empty; the general text for
            // the code then takes its place.
            r.error = t->errorBuffer[0] ? t->errorBuffer : curl->easy_strerror(code);
        }
        curl->multi_remove_handle(multi, t->easy);
        m_transfers.erase(id);
        // The result is moved out before its Transfer is deleted.
        finished.push_back({id, std::move(r)});
        delete t;
    }
}

// Looks among the failed starts as well as the running transfers, so a cancelled id does not turn
// up in a later poll. An unknown or finished id is ignored.
void CurlHttpTransport::cancel(Id id) {
    for (auto it = m_failedAtStart.begin(); it != m_failedAtStart.end(); ++it)
        if (it->id == id) {
            m_failedAtStart.erase(it);
            return;
        }
    auto it = m_transfers.find(id);
    if (it == m_transfers.end()) return;
    CurlLibrary::get()->multi_remove_handle(static_cast<CURLM*>(m_multi), it->second->easy);
    delete it->second;
    m_transfers.erase(it);
}

// Waits without collecting results; poll must still be called afterwards. With no transfer running
// it returns at once, even if failed starts are queued.
void CurlHttpTransport::waitForActivity(int timeoutMs) {
    if (!m_multi || m_transfers.empty() || timeoutMs <= 0) return;
    int ready = 0;
    CurlLibrary::get()->multi_poll(static_cast<CURLM*>(m_multi), nullptr, 0, timeoutMs, &ready);
}

}  // namespace tvo
