// Whether the process runs under the address sanitizer, whose allocator
// holds freed memory back for a while on purpose (to catch late uses): the
// process's address space and resident memory then say nothing of what the
// code itself keeps, and tests of them have nothing to check.
#pragma once

namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kFreedMemoryIsHeldBack = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kFreedMemoryIsHeldBack = true;
#else
inline constexpr bool kFreedMemoryIsHeldBack = false;
#endif
#else
inline constexpr bool kFreedMemoryIsHeldBack = false;
#endif

}  // namespace testsupport
