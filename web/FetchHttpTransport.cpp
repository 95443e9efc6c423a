#include "web/FetchHttpTransport.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>

// Aborts a fetch's request. emscripten_fetch_close alone only forgets the request: the browser
// would still complete it later and write its answer into the freed fetch.
// JavaScript: the formatter would split its === and !==.
// clang-format off
EM_JS(void, torvalo_fetch_abort, (unsigned id), {
    var xhr = Fetch.xhrs[id - 1];
    if (xhr) xhr.abort();
});
// clang-format on

namespace tvo::web {

namespace {

// What a fetch's callbacks need to find their transfer; owned by the callback that ends it.
struct Ticket {
    FetchHttpTransport* owner;
    HttpTransport::Id id;
};

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

FetchHttpTransport::~FetchHttpTransport() {
    while (!m_active.empty()) cancel(m_active.begin()->first);
}

std::string FetchHttpTransport::originOf(const std::string& url) {
    size_t scheme = url.find("://");
    if (scheme == std::string::npos) return "";
    const std::string name = url.substr(0, scheme);
    if (name != "http" && name != "https") return "";
    size_t hostEnd = url.find_first_of("/?#", scheme + 3);
    if (hostEnd == scheme + 3) return "";
    return url.substr(0, hostEnd == std::string::npos ? url.size() : hostEnd) + "/";
}

HttpTransport::Id FetchHttpTransport::start(HttpTransferOptions options) {
    const Id id = m_nextId++;
    const std::string origin = originOf(options.url);
    if (origin.empty()) {
        HttpTransferResult failed;
        failed.error = "not an http or https address";
        m_done.push_back({id, std::move(failed)});
        return id;
    }
    Transfer& t = m_active[id];
    t.options = std::move(options);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    const std::string method = t.options.connectOnly ? "HEAD" : t.options.method;
    std::strncpy(attr.requestMethod, method.c_str(), sizeof(attr.requestMethod) - 1);
    // REPLACE: straight to the network, never emscripten's IndexedDB cache of downloads.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    attr.timeoutMSecs = static_cast<unsigned long>(
        (t.options.connectOnly ? t.options.connectTimeout : t.options.totalTimeout).count());
    if (!t.options.connectOnly) {
        for (const std::string& line : t.options.headers) {
            size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            // An empty value only takes a header away again (libcurl's "Expect:"); a browser never
            // adds it, and refuses to be given one it controls itself.
            if (trimmed(line.substr(colon + 1)).empty()) continue;
            t.headerStrings.push_back(trimmed(line.substr(0, colon)));
            t.headerStrings.push_back(trimmed(line.substr(colon + 1)));
        }
        for (const std::string& s : t.headerStrings) t.headerPointers.push_back(s.c_str());
        t.headerPointers.push_back(nullptr);
        attr.requestHeaders = t.headerPointers.data();
        if (!t.options.body.empty() && method != "GET" && method != "HEAD") {
            attr.requestData = t.options.body.data();
            attr.requestDataSize = t.options.body.size();
        }
    }
    attr.userData = new Ticket{this, id};
    attr.onsuccess = &FetchHttpTransport::onSuccess;
    attr.onerror = &FetchHttpTransport::onError;
    const std::string target = t.options.connectOnly ? origin : t.options.url;
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, target.c_str());
    // A fetch that fails at once has finished (and left m_active) before emscripten_fetch returns.
    auto it = m_active.find(id);
    if (it != m_active.end()) it->second.fetch = fetch;
    return id;
}

void FetchHttpTransport::onSuccess(emscripten_fetch_t* fetch) {
    auto* ticket = static_cast<Ticket*>(fetch->userData);
    ticket->owner->complete(ticket->id, fetch, true);
    delete ticket;
}

void FetchHttpTransport::onError(emscripten_fetch_t* fetch) {
    auto* ticket = static_cast<Ticket*>(fetch->userData);
    ticket->owner->complete(ticket->id, fetch, false);
    delete ticket;
}

void FetchHttpTransport::complete(Id id, emscripten_fetch_t* fetch, bool succeeded) {
    auto it = m_active.find(id);
    if (it == m_active.end()) return;  // cancelled: its close is what called us
    const HttpTransferOptions& options = it->second.options;
    HttpTransferResult r;
    // An error with an HTTP status is still an answer (the browser reports 4xx and 5xx as errors);
    // status 0 is no answer at all (refused, timed out, blocked), 65535 an aborted one.
    const bool answered = succeeded || (fetch->status != 0 && fetch->status != 0xFFFF);
    if (!answered) {
        r.outcome = HttpTransferResult::Outcome::Failed;
        r.error = fetch->statusText[0] ? fetch->statusText : "no answer";
    } else if (options.connectOnly) {
        r.outcome = HttpTransferResult::Outcome::Answered;
    } else if (fetch->numBytes > options.maxResponseBytes) {
        r.outcome = HttpTransferResult::Outcome::TooLarge;
        r.error = "the answer is larger than the cap";
    } else {
        r.outcome = HttpTransferResult::Outcome::Answered;
        r.status = fetch->status;
        if (fetch->data && fetch->numBytes) r.body.assign(fetch->data, fetch->data + fetch->numBytes);
        size_t length = emscripten_fetch_get_response_headers_length(fetch);
        if (length) {
            std::vector<char> raw(length + 1);
            emscripten_fetch_get_response_headers(fetch, raw.data(), raw.size());
            r.headers.assign(raw.begin(), raw.begin() + std::strlen(raw.data()));
        }
    }
    m_active.erase(it);
    m_done.push_back({id, std::move(r)});
    emscripten_fetch_close(fetch);
}

void FetchHttpTransport::poll(std::vector<Finished>& finished) {
    for (Finished& f : m_done) finished.push_back(std::move(f));
    m_done.clear();
}

void FetchHttpTransport::cancel(Id id) {
    auto it = m_active.find(id);
    if (it == m_active.end()) {
        for (auto d = m_done.begin(); d != m_done.end(); ++d)
            if (d->id == id) {
                m_done.erase(d);
                break;
            }
        return;
    }
    emscripten_fetch_t* fetch = it->second.fetch;
    m_active.erase(it);
    // Closing a running fetch calls its error callback at once: it finds no transfer and frees
    // its ticket.
    if (fetch) {
        torvalo_fetch_abort(fetch->id);
        emscripten_fetch_close(fetch);
    }
}

}  // namespace tvo::web

namespace tvo {

std::unique_ptr<HttpTransport> makeDefaultHttpTransport() { return std::make_unique<web::FetchHttpTransport>(); }

}  // namespace tvo
