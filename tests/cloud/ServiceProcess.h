// The real cloud service for the client tests: the build's torvalo-server (tests/support's launcher)
// on an ephemeral loopback port with a fresh data folder, stopped with SIGTERM at the end. Its log
// and any start failure go to a file in that folder.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ServiceLauncher.h"
#include "support/TempDir.h"

class ServiceProcess {
public:
    static std::string binary() { return tvo::test::ServiceLauncher::binary(); }
    static bool available() { return ::access(binary().c_str(), X_OK) == 0; }

    // `staticFiles`: relative path -> contents, served read-only with --static.
    explicit ServiceProcess(const std::vector<std::pair<std::string, std::string>>& staticFiles = {}) {
        if (m_dir.empty()) return;
        for (const auto& [relative, contents] : staticFiles) {
            const std::filesystem::path path = std::filesystem::path(m_dir) / "static" / relative;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << contents;
        }
        start(!staticFiles.empty());
    }
    ~ServiceProcess() { stop(); }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // "http://127.0.0.1:PORT", or "" when the service did not come up.
    const std::string& url() const { return m_url; }
    std::string log() const {
        std::ifstream in(m_dir + "/service.log");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    void stop() { m_service.stop(); }

private:
    void start(bool withStatic) {
        tvo::test::ServiceLauncher::Options options;
        options.dataDir = m_dir + "/data";
        options.logFile = m_dir + "/service.log";
        if (withStatic) options.args = {"--static", m_dir + "/static"};
        const std::string error = m_service.start(options);
        if (error.empty())
            m_url = m_service.url();
        else
            std::ofstream(options.logFile, std::ios::app) << "test: " << error << "\n";
    }

    TempDir m_root{"cloud"};  // declared first: removed after the service has stopped
    std::string m_dir = m_root.str();
    std::string m_url;
    tvo::test::ServiceLauncher m_service;
};
