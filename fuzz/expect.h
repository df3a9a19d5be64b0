#pragma once

#include <cstdlib>

// A property every input must keep; the fuzzer reports the input that breaks it.
inline void Expect(bool condition) {
    if (!condition) std::abort();
}
