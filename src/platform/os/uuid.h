// Random (version 4) UUIDs in their usual 36-character text form
// (8-4-4-4-12 lowercase hex digits), from the system's random source.
//
// The random call is reachable through a replaceable pointer so that tests
// can make it fail.
#ifndef KW_PLATFORM_OS_UUID_H
#define KW_PLATFORM_OS_UUID_H

#include <cstddef>
#include <string>

// Writes a new UUID to *text. 0 when its bits came from the random source;
// otherwise the system error number of the failing source, and *text holds
// a fallback UUID made from the process id, the clock and a process-wide
// counter, so that no two fallbacks of one process are equal either.
int os_new_uuid(std::string* text);

// The random source used by os_new_uuid: fills length bytes, 0 or an error
// number. getrandom by default, /dev/urandom when that is not available.
// Tests may set another one and must restore the default.
using os_random_function = int (*)(void* buffer, size_t length);
extern os_random_function os_random_call;
int os_default_random(void* buffer, size_t length);

#endif
