#pragma once
// Where the runtime's allocation interface leads. In a sanitizer build
// (KOVRA_SANITIZE, or AddressSanitizer switched on some other way, as in the
// fuzzing build) it goes to the C library and the sanitizer's own operators
// new and delete stay, so that the sanitizer sees every block; otherwise to
// the memory manager.
#if defined(KOVRA_SANITIZE) && KOVRA_SANITIZE
#define KOVRA_MEMORY_TO_C_LIBRARY 1
#elif defined(__SANITIZE_ADDRESS__)
#define KOVRA_MEMORY_TO_C_LIBRARY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOVRA_MEMORY_TO_C_LIBRARY 1
#endif
#endif
#ifndef KOVRA_MEMORY_TO_C_LIBRARY
#define KOVRA_MEMORY_TO_C_LIBRARY 0
#endif
