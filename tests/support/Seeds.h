#pragma once
// The seeds of a seeded test, split into batches that run as separate tests.
#include "tests/support/Sanitizers.h"

#include <gtest/gtest.h>

namespace tvx::test {

// Every seed runs in the normal build; under the sanitizers every fourth one (they
// look for memory faults, which the same paths show with fewer timings).
inline constexpr int kSeedStride = kUnderSanitizers ? 4 : 1;

// Runs `run(seed)` for the seeds of batch `batch` of `batches` below `seeds`, and
// stops at the first fatal failure so that its trace is the last one printed.
template <typename F> void ForEachSeed(int batch, int batches, int seeds, F run) {
    for (int seed = batch; seed < seeds; seed += batches * kSeedStride) {
        run(seed);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

} // namespace tvx::test
