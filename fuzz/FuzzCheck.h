#pragma once

#include <cstdlib>

// Stops the run where a property does not hold, so that the fuzzer keeps the input.
inline void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}
