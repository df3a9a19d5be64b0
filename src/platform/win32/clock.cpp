/*
 * Reads Windows clocks: a millisecond tick count, and the local wall-clock time copied field by
 * field into LocalTime.
 */
#include "platform/clock.h"

#include <windows.h>

namespace platform {

uint32_t TickCountMs() {
    // Truncating to 32 bits makes the count wrap after 2^32 ms, roughly 49.7 days.
    return static_cast<uint32_t>(::GetTickCount64());
}

LocalTime NowLocal() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return LocalTime{now.wYear,   now.wMonth,  now.wDay,         now.wHour,
                     now.wMinute, now.wSecond, now.wMilliseconds};
}

}  // namespace platform
