#pragma once
// Setting and removing environment variables in tests, on every platform
// (Windows has no setenv or unsetenv).

#include <cstdlib>

namespace brixel::test {

inline void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

inline void UnsetEnvironment(const char* name) {
#ifdef _WIN32
    _putenv_s(name, "");  // an empty value removes the variable there
#else
    unsetenv(name);
#endif
}

}  // namespace brixel::test
