// The web build as a browser fetches it from the service: the page under /play/, the types that let
// the browser compile the WebAssembly as it streams, revalidation by ETag, precompressed copies by
// Accept-Encoding, and the same containment as every static file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "server/ServiceFixture.h"

namespace servertest {
namespace {

class WebBuild : public Service {
protected:
    // The folders to serve are given on the service's command line, so each test writes its files
    // first and then calls startServer itself.
    bool startInSetUp() const override { return false; }

    // A web build in `dir`: the page, the loader, the module and the packed art, compressed copies
    // of the loader (gzip) and the module (gzip and brotli); the page has none.
    void writeBuild(const std::string& dir) {
        // mkdir creates only the last folder of the path, so the parent must exist before
        // writeBuild is called. Each plain file is written before its compressed copies, because a
        // copy older than its file is not sent. Every file has different text, so a body tells
        // which one the service picked.
        mkdir(dir.c_str(), 0755);
        write(dir + "/index.html", "<html>PAGE</html>");
        write(dir + "/torvalo.js", "JS-PLAIN");
        write(dir + "/torvalo.js.gz", "JS-GZIP");
        write(dir + "/torvalo.wasm", "WASM-PLAIN");
        write(dir + "/torvalo.wasm.gz", "WASM-GZIP");
        write(dir + "/torvalo.wasm.br", "WASM-BROTLI");
        write(dir + "/torvalo.data", "DATA-PLAIN");
    }
    // Replaces what the file held. The temporary stream closes at the end of the statement, so the
    // new text is in the file before the next request.
    static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

    Reply get(const std::string& target, const std::vector<std::string>& headers = {},
              const std::string& method = "GET") {
        // A browser loading the page has no session, so the request goes out unsigned and from a
        // new client that holds no token. The entries of `headers` are whole "Name: value" lines.
        Signing none;
        none.sign = false;
        return client()->call(method, target, "", none, headers);
    }
};

TEST_P(WebBuild, ThePageAndItsFilesComeWithTheirTypes) {
    std::string root = m_dir + "/static";
    mkdir(root.c_str(), 0755);
    writeBuild(root + "/play");
    ASSERT_TRUE(startServer(m_server, {"--static", root}));

    // A relative URL in a page opened as /play would resolve against / and miss the build, so the
    // service redirects to the folder with its slash. The query has to survive that redirect.
    Reply redirect = get("/play");
    EXPECT_EQ(redirect.status, 301);
    EXPECT_EQ(redirect.header("location"), "/play/");
    EXPECT_EQ(get("/play?room=7").header("location"), "/play/?room=7");

    struct Case {
        const char* path;
        const char* type;
        const char* body;
    };
    for (const Case& c : {Case{"/play/", "text/html; charset=utf-8", "<html>PAGE</html>"},
                          Case{"/play/index.html", "text/html; charset=utf-8", "<html>PAGE</html>"},
                          Case{"/play/torvalo.js", "text/javascript", "JS-PLAIN"},
                          Case{"/play/torvalo.wasm", "application/wasm", "WASM-PLAIN"},
                          Case{"/play/torvalo.data", "application/octet-stream", "DATA-PLAIN"}}) {
        Reply r = get(c.path);
        EXPECT_EQ(r.status, 200) << c.path;
        EXPECT_EQ(r.contentType, c.type) << c.path;
        EXPECT_EQ(r.body, c.body) << c.path;
        // In HTTP, no-cache lets the browser keep its copy but makes it ask again before each use,
        // which is what lets a new build show up at once.
        EXPECT_EQ(r.header("cache-control"), "no-cache") << c.path;
        // HEAD must describe the same answer as GET without sending it: for torvalo.js the length
        // is 8, the size of "JS-PLAIN".
        Reply head = get(c.path, {}, "HEAD");
        EXPECT_EQ(head.status, 200) << c.path;
        EXPECT_EQ(head.contentType, c.type) << c.path;
        EXPECT_EQ(head.header("etag"), r.header("etag")) << c.path;
        EXPECT_EQ(head.header("content-length"), std::to_string(std::string(c.body).size())) << c.path;
    }
    EXPECT_EQ(get("/play/missing.js").status, 404);
    EXPECT_EQ(get("/").status, 404) << "only /play/ has a page";
}

TEST_P(WebBuild, AReturningBrowserRevalidatesAndGetsANewBuildAtOnce) {
    std::string root = m_dir + "/static";
    mkdir(root.c_str(), 0755);
    writeBuild(root + "/play");
    ASSERT_TRUE(startServer(m_server, {"--static", root}));
    const std::string wasm = root + "/play/torvalo.wasm";

    Reply first = get("/play/torvalo.wasm");
    std::string tag = first.header("etag");
    // Two quotes and at least one character between them. This is an ASSERT because front() and
    // back() below need a tag that is not empty.
    ASSERT_GE(tag.size(), 3u);
    EXPECT_EQ(tag.front(), '"') << "a strong tag: " << tag;
    EXPECT_EQ(tag.back(), '"') << tag;
    // If-None-Match compares weakly, so the W/ form of the tag matches too. A list matches if one
    // entry does, and * matches whatever the file currently holds.
    for (const std::string& ifNoneMatch : {tag, "W/" + tag, "\"other\", " + tag, std::string("*")}) {
        Reply again = get("/play/torvalo.wasm", {"If-None-Match: " + ifNoneMatch});
        EXPECT_EQ(again.status, 304) << ifNoneMatch;
        EXPECT_EQ(again.body, "") << ifNoneMatch;
        EXPECT_EQ(again.header("etag"), tag) << ifNoneMatch;
        EXPECT_EQ(again.header("cache-control"), "no-cache") << ifNoneMatch;
    }
    EXPECT_EQ(get("/play/torvalo.wasm", {"If-None-Match: \"other\""}).status, 200);
    EXPECT_EQ(get("/play/index.html", {"If-None-Match: " + tag}).status, 200) << "each file has its own tag";
    Reply gzip = get("/play/torvalo.wasm", {"Accept-Encoding: gzip"});
    EXPECT_NE(gzip.header("etag"), tag) << "the compressed copy is other bytes";
    // The tag of the plain bytes must not earn a 304 when gzip would be sent: the encoding is
    // chosen first, and the tag is compared with that copy's own.
    EXPECT_EQ(get("/play/torvalo.wasm", {"Accept-Encoding: gzip", "If-None-Match: " + tag}).status, 200);

    // Rewritten with the same bytes (a rebuild that changed nothing here): still a 304.
    write(wasm, "WASM-PLAIN");
    EXPECT_EQ(get("/play/torvalo.wasm", {"If-None-Match: " + tag}).status, 304);
    // A new build: the old tag no longer matches and the new bytes come at once.
    write(wasm, "WASM-NEWER-BUILD");
    // The service has been running since before the rewrite, so it must notice the change on disk
    // without a restart.
    Reply fresh = get("/play/torvalo.wasm", {"If-None-Match: " + tag});
    EXPECT_EQ(fresh.status, 200);
    EXPECT_EQ(fresh.body, "WASM-NEWER-BUILD");
    EXPECT_NE(fresh.header("etag"), tag);
}

TEST_P(WebBuild, CompressedCopiesGoToBrowsersThatAcceptThem) {
    std::string root = m_dir + "/static";
    mkdir(root.c_str(), 0755);
    writeBuild(root + "/play");
    ASSERT_TRUE(startServer(m_server, {"--static", root}));
    struct Case {
        const char* path;
        const char* acceptEncoding;  // nullptr: no header
        const char* encoding;        // "" : the plain file
        const char* body;
    };
    // A weight of q=0 refuses a coding, and * stands only for codings not named, so "*, gzip;q=0"
    // gets the plain file. Any other weight is enough: gzip at 0.5 is sent although identity has
    // 1. Where both copies are accepted, brotli goes before gzip, even when the browser names it
    // last.
    const Case cases[] = {
        {"/play/torvalo.js", nullptr, "", "JS-PLAIN"},
        {"/play/torvalo.js", "gzip, deflate", "gzip", "JS-GZIP"},
        {"/play/torvalo.js", "GZip", "gzip", "JS-GZIP"},
        {"/play/torvalo.js", "deflate", "", "JS-PLAIN"},
        {"/play/torvalo.js", "gzip;q=0, deflate", "", "JS-PLAIN"},
        {"/play/torvalo.js", "*", "gzip", "JS-GZIP"},
        {"/play/torvalo.js", "*, gzip;q=0", "", "JS-PLAIN"},
        {"/play/torvalo.js", "identity;q=1, gzip;q=0.5", "gzip", "JS-GZIP"},
        {"/play/torvalo.js", "br", "", "JS-PLAIN"},  // there is no torvalo.js.br
        {"/play/torvalo.wasm", "gzip, deflate, br", "br", "WASM-BROTLI"},
        {"/play/torvalo.wasm", "gzip, br;q=0", "gzip", "WASM-GZIP"},
        {"/play/torvalo.wasm", "", "", "WASM-PLAIN"},
    };
    for (const Case& c : cases) {
        std::string label = std::string(c.path) + " with " + (c.acceptEncoding ? c.acceptEncoding : "(none)");
        std::vector<std::string> headers;
        // The nullptr row passes no header line, while the empty string passes one without a
        // value. Both expect the plain file.
        if (c.acceptEncoding) headers.push_back(std::string("Accept-Encoding: ") + c.acceptEncoding);
        Reply r = get(c.path, headers);
        EXPECT_EQ(r.status, 200) << label;
        EXPECT_EQ(r.body, c.body) << label;
        EXPECT_EQ(r.header("content-encoding"), c.encoding) << label;
        // Vary is expected on plain answers as well. Without it a shared cache could hand a stored
        // answer to a browser that asked for another encoding.
        EXPECT_EQ(r.header("vary"), "Accept-Encoding") << label << ": the answer depends on the header";
        // The type is that of the file asked for, not of the copy sent: torvalo.wasm.br still goes
        // out as application/wasm, which browsers require for compiling while streaming.
        EXPECT_EQ(r.contentType,
                  std::string(c.path).find("wasm") != std::string::npos ? "application/wasm" : "text/javascript")
            << label;
    }
    Reply page = get("/play/", {"Accept-Encoding: gzip"});
    EXPECT_EQ(page.header("content-encoding"), "") << "the page has no compressed copy";
    EXPECT_EQ(page.header("vary"), "");

    // A copy older than its file is left over from an earlier build: the file is sent instead.
    const std::string gz = root + "/play/torvalo.js.gz";
    // Sets the access and modification times to one billion seconds after the epoch, long before
    // torvalo.js was written. The loop above got this same copy as JS-GZIP, so the service has to
    // compare the times again on a later request.
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, gz.c_str(), old, 0), 0);
    Reply stale = get("/play/torvalo.js", {"Accept-Encoding: gzip"});
    EXPECT_EQ(stale.body, "JS-PLAIN");
    EXPECT_EQ(stale.header("content-encoding"), "");
}

TEST_P(WebBuild, AWebFolderOfItsOwnServesPlayAndNothingOutsideIt) {
    std::string pictures = m_dir + "/pictures";
    std::string web = m_dir + "/web";
    mkdir(pictures.c_str(), 0755);
    mkdir((pictures + "/play").c_str(), 0755);
    write(pictures + "/car.png", "PNGDATA");
    // Competes with the page in `web` for /play/, so the body shows which folder was used.
    write(pictures + "/play/index.html", "NOT-THE-GAME");
    writeBuild(web);
    write(m_dir + "/outside.txt", "SECRET");
    // The link has an ordinary script name and lies inside the folder, so only following it to its
    // target shows that it leads outside.
    ASSERT_EQ(symlink((m_dir + "/outside.txt").c_str(), (web + "/link.js").c_str()), 0);
    // A compressed "copy" that leads out of the folder must not be sent in place of the file.
    unlink((web + "/torvalo.js.gz").c_str());
    // outside.txt was written after torvalo.js, so the rule about stale copies does not explain a
    // plain answer here. The copy has to be turned down for where it leads.
    ASSERT_EQ(symlink((m_dir + "/outside.txt").c_str(), (web + "/torvalo.js.gz").c_str()), 0);
    ASSERT_TRUE(startServer(m_server, {"--static", pictures, "--web", web}));

    EXPECT_EQ(get("/play/").body, "<html>PAGE</html>") << "--web wins over the play/ folder of --static";
    EXPECT_EQ(get("/play").header("location"), "/play/");
    EXPECT_EQ(get("/car.png").body, "PNGDATA") << "--static still serves the rest";
    Reply js = get("/play/torvalo.js", {"Accept-Encoding: gzip"});
    EXPECT_EQ(js.body, "JS-PLAIN");
    EXPECT_EQ(js.header("content-encoding"), "");
    // Covers parent folders written plainly, with encoded dots and with an encoded slash, then the
    // link and a missing file. The "." and empty segments would lead to a real page if they were
    // tidied up, yet they must give 404 too. The last path must not strip /play twice.
    for (const char* path :
         {"/play/../outside.txt", "/play/%2e%2e/outside.txt", "/play/..%2foutside.txt", "/play/link.js",
          "/play/missing.wasm", "/play/./index.html", "/play//index.html", "/play/play/index.html"}) {
        Reply r = get(path);
        EXPECT_EQ(r.status, 404) << path;
        EXPECT_EQ(r.body.find("SECRET"), std::string::npos) << path;
    }
    // The page exists, so a wrong method is answered 405 and not 404.
    EXPECT_EQ(get("/play/", {}, "POST").status, 405);
}

// Static files never reach the database: one engine is enough.
INSTANTIATE_TEST_SUITE_P(Engines, WebBuild, ::testing::Values("sqlite"), engineName);

}  // namespace
}  // namespace servertest
