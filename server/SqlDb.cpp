/*
 * Converts result cells, held as optional text, on access; row and column are not range-checked.
 */
#include "server/SqlDb.h"

#include <cstdlib>

namespace svc {

namespace {
// text() returns a reference, so its NULL result needs an object that outlives the call.
const std::string kEmpty;
}

const std::string& SqlRows::text(size_t row, size_t column) const {
    const auto& cell = rows[row][column];
    return cell ? *cell : kEmpty;
}

int64_t SqlRows::integer(size_t row, size_t column) const {
    const auto& cell = rows[row][column];
    return cell ? std::strtoll(cell->c_str(), nullptr, 10) : 0;
}

double SqlRows::real(size_t row, size_t column) const {
    const auto& cell = rows[row][column];
    return cell ? std::strtod(cell->c_str(), nullptr) : 0.0;
}

}  // namespace svc
