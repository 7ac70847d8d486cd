// Whether this build runs under AddressSanitizer, whose frames are far
// larger and which must see every jump between stacks.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TAVRO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRO_ADDRESS_SANITIZER 1
#endif
#endif
