/*
 * Judges a SQLite file in two stages: its kind, size and first 16 bytes before it is opened, then
 * its pages through an open SqlDb. Both checks return the reason as text, empty when nothing is
 * wrong. setAside turns this round: there the empty string means failure.
 */
#include "server/StartupCheck.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace svc {

std::string sqliteFileProblem(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? "" : std::string("cannot read it: ") + std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    if (st.st_size == 0) return "it is empty (0 bytes): it was emptied or cut off";
    static const char kMagic[16] = "SQLite format 3";  // with its terminating NUL, as the file holds it
    char head[16] = {};
    // A file of 1 to 15 bytes fails the read itself, so memcmp only sees a full header.
    std::ifstream in(path, std::ios::binary);
    if (!in.read(head, sizeof head) || std::memcmp(head, kMagic, sizeof head) != 0)
        return "it does not start as a SQLite database does";
    return "";
}

std::string sqliteIntegrityProblem(SqlDb& db) {
    SqlRows rows;
    // The 5 caps how many problems SQLite reports; a sound database gives the single row "ok".
    SqlStatus s = db.read([&rows](SqlConn& conn) { return conn.run("PRAGMA quick_check(5)", {}, &rows); });
    if (s != SqlStatus::Ok) return "its integrity check failed: " + db.lastError();
    if (rows.size() == 1 && !rows.isNull(0, 0) && rows.text(0, 0) == "ok") return "";
    std::string found;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows.isNull(i, 0)) found += (found.empty() ? "" : "; ") + rows.text(i, 0);
    return "its integrity check found: " + found;
}

bool soundsDamaged(const std::string& openError) {
    return openError.find("malformed") != std::string::npos || openError.find("not a database") != std::string::npos;
}

std::string setAside(const std::string& path, long long now) {
    std::string aside = path + ".damaged-" + std::to_string(now);
    if (std::rename(path.c_str(), aside.c_str()) != 0 && errno != ENOENT) return "";
    // SQLite finds these files by the database's name, so a log left behind would lie beside the
    // next database at this path.
    for (const char* suffix : {"-wal", "-shm"}) std::rename((path + suffix).c_str(), (aside + suffix).c_str());
    return aside;
}

}  // namespace svc
