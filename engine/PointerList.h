// Collects the arguments of a variadic create(a, b, ..., NULL) into a vector: pointers are kept,
// a trailing null (written as NULL or nullptr, as older code does) is skipped.
#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

namespace tvo::detail {

template <class T>
void collectPointers(std::vector<T*>&) {}

template <class T, class First, class... Rest>
void collectPointers(std::vector<T*>& out, First first, Rest... rest) {
    if constexpr (std::is_convertible_v<First, T*> && !std::is_same_v<First, std::nullptr_t>) {
        if (first) out.push_back(first);
    }
    collectPointers<T>(out, rest...);
}

}  // namespace tvo::detail
