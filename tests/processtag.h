#pragma once
// A tag drawn once per test process, for the names of scratch folders: two
// runs of the same suite at once (two build trees on one machine) must not
// share, and remove, each other's folders.

#include <random>
#include <string>

namespace brixel::test {

inline const std::string& ProcessTag() {
    static const std::string tag = std::to_string(std::random_device{}());
    return tag;
}

}  // namespace brixel::test
