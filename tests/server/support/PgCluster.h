// The PostgreSQL the tests run against. Under ctest one cluster serves the whole run (started and
// stopped by the pg-cluster fixture); a test binary run by hand starts its own and stops it at exit.
// Each test gets a database of its own.
#pragma once

#include <string>

namespace servertest {

// Conninfo of a new, empty database; "" (and `why`) when PostgreSQL cannot be had.
std::string freshPostgresDatabase(std::string& why);
// True when the server binaries are missing (the only case in which PostgreSQL tests skip).
bool postgresMissing();

}  // namespace servertest
