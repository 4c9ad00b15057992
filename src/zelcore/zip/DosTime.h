#pragma once
// DOS date and time as the archive format stores them: local time, years
// counted from 1980, seconds halved.

#include <cstdint>
#include <ctime>

namespace ZELCore {
namespace zip {

struct DosDateTime {
    uint16_t time = 0;
    uint16_t date = 0;
};

DosDateTime toDosDateTime(std::time_t when);

} // namespace zip
} // namespace ZELCore
