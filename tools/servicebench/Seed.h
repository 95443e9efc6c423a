// The benchmark's store: N match documents between P players, each match held by both players'
// collections, and a session for every player. Written straight into the database in bulk (sorted key
// rows, one transaction / COPY), much faster than through the service, and kept between runs.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

struct Layout {
    int64_t matches = 1000000;
    int64_t players = 100000;
};

std::string gameId(int64_t match);
int64_t creatorOf(const Layout& l, int64_t match);
int64_t opponentOf(const Layout& l, int64_t match);
std::string playerName(int64_t player);
std::string sessionToken(int64_t player);  // 64 hex characters
// The match document as stored; `turn` changes with every submitted round.
std::string matchText(const Layout& l, int64_t match, int64_t turn = 1);

bool seedSqlite(const std::string& path, const Layout& l, std::string& error);
bool seedPostgres(const std::string& conninfo, const Layout& l, std::string& error);

}  // namespace bench
