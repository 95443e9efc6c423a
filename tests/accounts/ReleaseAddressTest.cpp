// A release build sends nothing in clear text off loopback: the configure step refuses http://
// service and download build settings, and at run time an http:// service address off loopback is
// refused (the one the game had stays).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "ServerProcess.h"
#include "cloud/CloudAPI.h"
#include "state/BuildSettings.h"

namespace {

// The port of our own service, started on an ephemeral loopback port: the addresses below are the
// ones a test build really talks to, on other hosts too.
class ReleaseAddresses : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string error = m_server.start();
        ASSERT_TRUE(error.empty()) << error;
        const std::string& url = m_server.url();
        port = url.substr(url.rfind(':') + 1);
        ASSERT_FALSE(port.empty()) << url;
    }
    ServerProcess m_server;
    std::string port;
};

TEST_F(ReleaseAddresses, OnlyHttpOffLoopbackIsRefused) {
    struct Case {
        std::string url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://cloud.example.org", true},
        {"HTTPS://cloud.example.org/v1", true},
        {m_server.url(), true},
        {"http://127.3.2.1/cars/", true},
        {"http://localhost:" + port + "/store", true},
        {"http://[::1]:" + port, true},
        {"http://cloud.example.org", false},
        {"HTTP://Cloud.Example.org:80/", false},
        {"http://192.168.1.20:" + port, false},
        {"http://127.0.0.1.evil.example/", false},
        {"http://127.0.0.1@evil.example/", false},
        {"http://localhost.evil.example", false},
        {"http://[::2]:" + port, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildSettings::addressAllowed(c.url, true), c.allowed) << c.url;
        EXPECT_TRUE(BuildSettings::addressAllowed(c.url, false)) << c.url << ": a development build takes any";
    }
}

TEST_F(ReleaseAddresses, TheServiceAddressGivenAtRunTimeFollowsTheBuild) {
    const std::string before = tvo::cloud::CloudAPI::baseUrl();
    tvo::cloud::CloudAPI::setBaseUrl("http://cloud.example.org");
    if (BuildSettings::refusesClearHttp())
        EXPECT_EQ(tvo::cloud::CloudAPI::baseUrl(), before) << "a release build keeps the address it had";
    else
        EXPECT_EQ(tvo::cloud::CloudAPI::baseUrl(), "http://cloud.example.org");
    tvo::cloud::CloudAPI::setBaseUrl("https://cloud.example.org/");
    EXPECT_EQ(tvo::cloud::CloudAPI::baseUrl(), "https://cloud.example.org");
    tvo::cloud::CloudAPI::setBaseUrl(m_server.url());
    EXPECT_EQ(tvo::cloud::CloudAPI::baseUrl(), m_server.url()) << "our own service on loopback is always taken";
    tvo::cloud::CloudAPI::setBaseUrl(before);
}

// The configure step's check, run as cmake runs it.
int configureCheck(const std::string& definitions, std::string& output) {
    const std::string command = "cmake " + definitions + " -P " TORVALO_SOURCE_DIR "/cmake/ClearHttpCheck.cmake 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pclose(pipe);
    // cmake wraps its messages: one space for every run of white space.
    std::string flat;
    for (char c : output) {
        const bool space = c == ' ' || c == '\n';
        if (!(space && !flat.empty() && flat.back() == ' ')) flat += space ? ' ' : c;
    }
    output = flat;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ReleaseAddresses, TheConfigureStepRefusesClearTextSettingsAndNamesThem) {
    std::string out;
    EXPECT_NE(
        configureCheck("-DNAMES=\"CLOUD;CARS;PROMO\" -DCLOUD=http://cloud.example.org -DCARS=https://cdn.example/ "
                       "-DPROMO=http://10.0.0.2/promo",
                       out),
        0);
    EXPECT_NE(out.find("CLOUD (http://cloud.example.org)"), std::string::npos) << out;
    EXPECT_NE(out.find("PROMO (http://10.0.0.2/promo)"), std::string::npos) << out;
    EXPECT_EQ(out.find("CARS"), std::string::npos) << out;

    out.clear();
    EXPECT_EQ(configureCheck("-DNAMES=\"CLOUD;CARS\" -DCLOUD=" + m_server.url() + " -DCARS=https://cdn.example/", out),
              0)
        << out;
}

}  // namespace
