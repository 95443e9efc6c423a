// The check of a SQLite database before the service serves from it. An emptied file (0 bytes) would be
// taken for a new database and every account would be gone without a word; overwritten pages would
// answer 500 for some tables and 200 for others. So the service looks at the file before it opens it
// and runs a quick integrity check after, and refuses to start on a damaged one unless told to begin a
// new database, which first sets the damaged file aside (nothing is deleted).
#pragma once

#include <string>

#include "server/SqlDb.h"

namespace svc {

// What is wrong with the file at `path` before it is opened ("" when nothing is, or when it does not
// exist yet: a new database).
std::string sqliteFileProblem(const std::string& path);
// What the integrity check of an opened SQLite database found ("" when it is sound).
std::string sqliteIntegrityProblem(SqlDb& db);
// True when SQLite's message for a failed open says the file is damaged (not a database, malformed),
// rather than, say, unreadable or holding data the schema refuses.
bool soundsDamaged(const std::string& openError);
// Renames `path` (and its -wal and -shm files) to `path`.damaged-<unix time>; the new name, or "" when
// it could not be renamed.
std::string setAside(const std::string& path, long long now);

}  // namespace svc
