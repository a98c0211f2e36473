#pragma once
// Whether this build runs under AddressSanitizer. GCC says so with
// __SANITIZE_ADDRESS__, clang through __has_feature; either way the seeded and
// soak tests shorten their runs, whose steps cost tens of times more there.
#if defined(__SANITIZE_ADDRESS__)
#define TVX_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TVX_TEST_ASAN 1
#endif
#endif
#ifndef TVX_TEST_ASAN
#define TVX_TEST_ASAN 0
#endif

namespace tvx::test {

inline constexpr bool kUnderSanitizers = TVX_TEST_ASAN != 0;

} // namespace tvx::test
