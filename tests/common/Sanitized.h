// WREN_TEST_SANITIZED_ALLOCATOR: set in builds whose allocator is a
// sanitizer's (AddressSanitizer or ThreadSanitizer, from GCC or clang),
// which aborts on an allocation it cannot make instead of returning null.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define WREN_TEST_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define WREN_TEST_SANITIZED_ALLOCATOR 1
#endif
#endif
