// Whether this build runs under AddressSanitizer, whose shadow memory and quarantine make
// address-space limits fail at start-up and resident-memory figures meaningless.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QEL_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEL_TEST_UNDER_ASAN 1
#endif
#endif

namespace qel::test {

#ifdef QEL_TEST_UNDER_ASAN
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

} // namespace qel::test
