/*
 * Packs a local calendar time into the two 16-bit DOS fields.
 */
#include "zelcore/zip/DosTime.h"

namespace ZELCore {
namespace zip {

DosDateTime toDosDateTime(std::time_t when)
{
    std::tm local{};
    if (!localtime_r(&when, &local))
        return {0, (1 << 5) | 1}; // 1980-01-01 00:00
    int year = local.tm_year + 1900;
    // The format counts years 1980 to 2107 in seven bits.
    if (year < 1980)
        return {0, (1 << 5) | 1};
    // Month, day and time are kept, so 2110-03-05 becomes 2107-03-05.
    if (year > 2107)
        year = 2107;
    DosDateTime out;
    // 13:45:31 gives 26624 + 1440 + 15 = 28079, which reads back as 13:45:30.
    out.time = uint16_t((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    out.date = uint16_t(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    return out;
}

} // namespace zip
} // namespace ZELCore
