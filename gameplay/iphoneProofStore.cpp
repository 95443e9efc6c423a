/*
 * Writes and reads one text file per game and round. save and load apply the same check to id and
 * round before fileOf builds a path from them. save goes through a temporary file and a rename,
 * and load answers with an empty text for whatever it cannot accept.
 */
#include "gameplay/iphoneProofStore.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

constexpr size_t kMaxIdLength = 64;
constexpr std::uintmax_t kMaxProofFile = 8u * 1024u * 1024u;

// The id becomes part of a file name, so dots and slashes are refused: "ab-12_C" passes, "../x"
// fails at its first character. Exactly 64 characters still pass.
bool plainId(const std::string& id) {
    if (id.empty() || id.size() > kMaxIdLength) return false;
    for (char c : id) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_';
        if (!ok) return false;
    }
    return true;
}

std::filesystem::path fileOf(const std::string& gameId, int round) {
    return std::filesystem::path(tvo::FileUtils::getInstance()->getWritablePath()) / "proofs" /
           (gameId + "-" + std::to_string(round) + ".txt");
}

}  // namespace

bool iphoneProofStore::save(const std::string& gameId, int round, const std::string& proofText) {
    if (!plainId(gameId) || round < 1 || round > 3) return false;
    const std::filesystem::path file = fileOf(gameId, round);
    std::error_code ec;
    // The error code is not looked at here; without the folder, the write below fails and reports
    // it.
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path temporary = file.string() + ".tmp";
    {
        // The inner block closes the stream before the rename, so the file is complete when it
        // gets its final name.
        std::ofstream out(temporary, std::ios::trunc);
        out << proofText;
        if (!out.flush()) {
            tvo::log("PROOF: cannot write '%s'", temporary.string().c_str());
            return false;
        }
    }
    // The temporary file lies in the same folder, so the rename replaces an older proof in one
    // step.
    std::filesystem::rename(temporary, file, ec);
    if (ec) tvo::log("PROOF: cannot keep '%s': %s", file.string().c_str(), ec.message().c_str());
    return !ec;
}

std::string iphoneProofStore::load(const std::string& gameId, int round) {
    if (!plainId(gameId) || round < 1 || round > 3) return "";
    const std::filesystem::path file = fileOf(gameId, round);
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // A missing file sets the error code and ends here too, as does one above 8 MiB.
    if (ec || size > kMaxProofFile) return "";
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
