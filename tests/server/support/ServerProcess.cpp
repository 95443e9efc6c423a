/*
 * Helpers for tests that run the service as a child process: they find its binary, hand out and
 * delete temporary folders, read files back, and turn the launcher's error text into a bool.
 */
#include "server/support/ServerProcess.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace servertest {

std::string serverBinary() { return tvo::test::ServiceLauncher::binary(); }

std::string makeTempDir(const char* tag) {
    std::string pattern = std::string(std::filesystem::temp_directory_path()) + "/torvalo-" + tag + ".XXXXXX";
    // mkdtemp writes the final name over the X's in place, so it needs a writable, NUL-terminated
    // copy. A failure comes back as an empty string, which removeTree ignores.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

void removeTree(const std::string& path) {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool ServerProcess::start(const std::vector<std::string>& args, const std::string& logFile) {
    tvo::test::ServiceLauncher::Options options;
    options.args = args;
    options.logFile = logFile;
    const std::string error = m_launcher.start(options);
    // Appended, so whatever the log already holds stays ahead of this line.
    if (!error.empty()) std::ofstream(logFile, std::ios::app) << "test: " << error << "\n";
    return error.empty();
}

}  // namespace servertest
