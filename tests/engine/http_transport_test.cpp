// The HTTP client over a transport that is not libcurl: a scripted one that finishes transfers when
// the test says so. What the client owes its callers whatever the transport: one request on the
// wire, completions in issue order, the options each request carries, cancel, failures mapped.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Ref.h"

using tvo::HttpClient;
using tvo::HttpRequest;
using tvo::HttpResponse;
using tvo::HttpTransferOptions;
using tvo::HttpTransferResult;
using tvo::HttpTransport;

namespace {

// A transfer goes from `open` to m_ready when the test calls finish() or answer(), and reaches the
// client at its next poll. No sockets, threads or clocks are involved, so each step happens
// exactly when the test asks for it.
class ScriptedTransport : public HttpTransport {
public:
    // Entries stay here after their transfer has ended, so a test can check the options at the
    // end.
    struct Started {
        Id id;
        HttpTransferOptions options;
    };

    Id start(HttpTransferOptions options) override {
        // Incremented before use, so ids start at 1 and are not reused within a test.
        const Id id = ++m_lastId;
        started.push_back({id, std::move(options)});
        open.push_back(id);
        return id;
    }
    void poll(std::vector<Finished>& finished) override {
        // Results are moved out and the list cleared, so each one is reported once.
        for (Finished& f : m_ready) finished.push_back(std::move(f));
        m_ready.clear();
    }
    // Only notes the id and takes it off `open`. It does not stop a later answer() for the same id
    // from being reported, which is how a test produces a late result.
    void cancel(Id id) override {
        cancelled.push_back(id);
        std::erase(open, id);
    }
    void waitForActivity(int) override {}

    // The transfer `id` ends with `result`, reported at the next poll.
    void finish(Id id, HttpTransferResult result) {
        std::erase(open, id);
        m_ready.push_back({id, std::move(result)});
    }
    void answer(Id id, long status, const std::string& body = "") {
        HttpTransferResult r;
        r.outcome = HttpTransferResult::Outcome::Answered;
        r.status = status;
        r.body.assign(body.begin(), body.end());
        finish(id, std::move(r));
    }

    std::vector<Started> started;
    std::vector<Id> open, cancelled;

private:
    Id m_lastId = 0;
    std::vector<Finished> m_ready;
};

struct Completion {
    std::string tag;
    long code;
    bool ok;
    std::string body, error;
};

class ScriptedHttp : public ::testing::Test {
protected:
    ScriptedHttp() {
        auto owned = std::make_unique<ScriptedTransport>();
        // The client takes ownership of the transport; this plain pointer is for scripting it and
        // is valid only as long as the client lives.
        transport = owned.get();
        client = std::make_unique<HttpClient>(std::move(owned));
        tvo::setLogSink([](const std::string&) {});
    }
    ~ScriptedHttp() override {
        // The client goes first, while the silent log sink is still set and before the pool is
        // drained.
        client.reset();
        tvo::setLogSink(nullptr);
        tvo::AutoreleasePool::current().drain();
    }
    // Returns the request so a test can still change it. Nothing starts before poll(), so headers,
    // timeouts or a callback set after this call still take effect.
    HttpRequest* send(const std::string& tag, HttpRequest::Type type = HttpRequest::Type::GET) {
        HttpRequest* r = HttpRequest::create();
        r->setUrl("http://service.test/" + tag);
        r->setTag(tag);
        r->setRequestType(type);
        r->setResponseCallback([this](HttpClient* c, HttpResponse* resp) {
            EXPECT_EQ(c, client.get());
            const auto& d = resp->responseData();
            done.push_back({resp->getHttpRequest()->getTag(), resp->getResponseCode(), resp->isSucceed(),
                            std::string(d.begin(), d.end()), resp->getErrorBuffer()});
        });
        client->send(r);
        return r;
    }

    ScriptedTransport* transport = nullptr;
    std::unique_ptr<HttpClient> client;
    std::vector<Completion> done;
};

TEST_F(ScriptedHttp, OneRequestOnTheWireAndCompletionsInIssueOrder) {
    send("a");
    send("b");
    send("c");
    EXPECT_TRUE(transport->started.empty()) << "nothing starts outside poll()";
    client->poll();
    ASSERT_EQ(transport->started.size(), 1u);
    client->poll();
    EXPECT_EQ(transport->started.size(), 1u) << "the next waits until the first finished";
    EXPECT_TRUE(done.empty());

    // Each answer lets the next request start within the same poll.
    for (size_t i = 0; i < 3; ++i) {
        // Exactly one transfer is open on each round. Answering it and polling once delivers its
        // completion and starts the next: with i = 0, "a" completes with body "0" and "b" goes
        // out.
        ASSERT_EQ(transport->open.size(), 1u);
        transport->answer(transport->open.front(), 200, std::to_string(i));
        client->poll();
    }
    ASSERT_EQ(done.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(done[i].tag, std::string(1, char('a' + i)));
        EXPECT_EQ(done[i].body, std::to_string(i));
    }
    EXPECT_EQ(client->pendingCount(), 0u);
    EXPECT_EQ(client->requestLog().size(), 3u);
}

TEST_F(ScriptedHttp, EachRequestCarriesItsOptionsToTheTransport) {
    // These are client-wide defaults, used by "post"; "own" replaces them with its own values
    // below.
    client->setTimeoutForConnect(7);
    client->setTimeoutForRead(9);
    HttpRequest* post = send("post", HttpRequest::Type::POST);
    // Set after send() but before the first poll, which is when the options are read.
    post->setHeaders({"X-One: 1"});
    post->setRequestData("k=v", 3);
    HttpRequest* own = send("own");
    own->setTimeouts(std::chrono::milliseconds(250), std::chrono::milliseconds(4000));
    own->setMaxResponseBytes(1024);
    own->setConnectOnly(true);
    HttpRequest* huge = send("huge", HttpRequest::Type::DELETE);
    huge->setMaxResponseBytes(HttpClient::kMaxResponseBytes * 2);
    // Each poll delivers the previous answer and starts the next request, which is then answered.
    // The third answer needs the extra poll after the loop.
    for (int i = 0; i < 3; ++i) {
        client->poll();
        transport->answer(transport->open.front(), 200);
    }
    client->poll();
    ASSERT_EQ(transport->started.size(), 3u);
    const HttpTransferOptions& p = transport->started[0].options;
    EXPECT_EQ(p.method, "POST");
    EXPECT_EQ(p.url, "http://service.test/post");
    EXPECT_EQ(p.headers, (std::vector<std::string>{"X-One: 1"}));
    EXPECT_EQ(std::string(p.body.begin(), p.body.end()), "k=v");
    EXPECT_EQ(p.connectTimeout, std::chrono::seconds(7));
    // The client's read timeout reaches the transport as the limit for the whole transfer.
    EXPECT_EQ(p.totalTimeout, std::chrono::seconds(9));
    EXPECT_FALSE(p.connectOnly);
    EXPECT_EQ(p.maxResponseBytes, HttpClient::kMaxResponseBytes);
    const HttpTransferOptions& o = transport->started[1].options;
    EXPECT_EQ(o.connectTimeout, std::chrono::milliseconds(250));
    EXPECT_EQ(o.totalTimeout, std::chrono::milliseconds(4000));
    EXPECT_TRUE(o.connectOnly);
    EXPECT_EQ(o.maxResponseBytes, 1024u);
    EXPECT_EQ(transport->started[2].options.method, "DELETE");
    EXPECT_EQ(transport->started[2].options.maxResponseBytes, HttpClient::kMaxResponseBytes) << "never above the cap";
}

TEST_F(ScriptedHttp, OutcomesBecomeResponses) {
    // The fields up to connectOnly are what the test feeds in; the last four are what the response
    // must show.
    struct Case {
        const char* tag;
        HttpTransferResult::Outcome outcome;
        long status;
        const char* transportError;
        bool connectOnly;
        long code;
        bool ok;
        const char* error;
        const char* body;
    };
    using O = HttpTransferResult::Outcome;
    // The rows differ in what the client makes of a result. A 404 is answered but not a success,
    // and gets an error text built from the status. A failure without a text gets a general one.
    // Too large drops the body. Status 0 counts as success only in the connect-only row, which
    // also delivers no body.
    const Case cases[] = {
        {"ok", O::Answered, 201, "", false, 201, true, "", "body"},
        {"missing", O::Answered, 404, "", false, 404, false, "HTTP status 404", "body"},
        {"timeout", O::Failed, 0, "Operation timed out after 1000 milliseconds", false, 0, false,
         "Operation timed out after 1000 milliseconds", "body"},
        {"refused", O::Failed, 0, "", false, 0, false, "the transfer failed", "body"},
        {"big", O::TooLarge, 0, "", false, 0, false, "response too large", ""},
        {"connected", O::Answered, 0, "", true, 0, true, "", ""},
    };
    for (const Case& c : cases) {
        send(c.tag)->setConnectOnly(c.connectOnly);
        client->poll();
        HttpTransferResult r;
        r.outcome = c.outcome;
        r.status = c.status;
        r.error = c.transportError;
        // The same body goes into every case, so an empty one in the last column is the client's
        // doing.
        r.body = {'b', 'o', 'd', 'y'};
        transport->finish(transport->open.front(), r);
        client->poll();
    }
    ASSERT_EQ(done.size(), std::size(cases));
    for (size_t i = 0; i < done.size(); ++i) {
        SCOPED_TRACE(cases[i].tag);
        EXPECT_EQ(done[i].code, cases[i].code);
        EXPECT_EQ(done[i].ok, cases[i].ok);
        EXPECT_EQ(done[i].error, cases[i].error);
        EXPECT_EQ(done[i].body, cases[i].body);
    }
}

TEST_F(ScriptedHttp, CancelAllEndsTheTransferOnTheWireAndRunsNoCompletion) {
    send("a");
    send("b");
    client->poll();
    // Saved first, because cancel() removes the id from `open`.
    const HttpTransport::Id onTheWire = transport->open.front();
    client->cancelAll();
    // Only one id appears: "b" had not started, so the transport never heard of it.
    EXPECT_EQ(transport->cancelled, (std::vector<HttpTransport::Id>{onTheWire}));
    EXPECT_EQ(client->pendingCount(), 0u);
    // A late report of the cancelled transfer is not a completion of anything.
    transport->answer(onTheWire, 200);
    client->poll();
    EXPECT_TRUE(done.empty());

    // The client must still work after the stray report: this request starts under a new id and is
    // the only one to complete.
    send("after");
    client->poll();
    transport->answer(transport->open.front(), 200);
    client->poll();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].tag, "after");
}

TEST_F(ScriptedHttp, ACompletionMayCancelEverythingOrSendMore) {
    HttpRequest* first = send("first");
    send("dropped");
    // Replaces the callback installed by send(), so this one has to add its own entry to `done`.
    first->setResponseCallback([this](HttpClient* c, HttpResponse*) {
        done.push_back({"first", 0, true, "", ""});
        // Cancelling from inside a completion drops the queued "dropped" request; the send that
        // follows must survive, since it comes after the cancel.
        c->cancelAll();
        send("next");
    });
    client->poll();
    transport->answer(transport->open.front(), 200);
    client->poll();
    // A single open transfer after this poll means "dropped" did not start and "next" went out in
    // the same poll that ran the callback.
    ASSERT_EQ(transport->open.size(), 1u) << "the request sent from the completion went out";
    transport->answer(transport->open.front(), 200);
    client->poll();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[1].tag, "next");
}

TEST_F(ScriptedHttp, AQuietClientKeepsNoLogs) {
    std::vector<std::string> lines;
    // Takes the place of the fixture's silent sink, so that any line logged from here on is
    // captured.
    tvo::setLogSink([&](const std::string& line) { lines.push_back(line); });
    client->setQuiet(true);
    // The tag is also part of the URL, so searching for it finds a log line that shows either one.
    send("secret-token");
    client->poll();
    // A 500 takes the request down the failure path, so quiet mode is checked for a failed request
    // as well.
    transport->answer(transport->open.front(), 500);
    client->poll();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_FALSE(done[0].ok);
    EXPECT_TRUE(client->requestLog().empty());
    // The sink refers to the local `lines`, which is gone by the time the fixture's destructor
    // runs, so it is removed here.
    tvo::setLogSink(nullptr);
    for (const std::string& line : lines) EXPECT_EQ(line.find("secret-token"), std::string::npos) << line;
}

}  // namespace
