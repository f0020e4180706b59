#pragma once
// Today's board: one board number for each calendar day, the same for every
// player on every platform. The date is the player's own local date, handed
// in by the caller (the platform layer reads the clock); nothing here reads
// a clock, a time zone or a floating-point value, so the number depends on
// the date's three figures alone.
//
// The derivation, in 64-bit integers:
//   day    = days from 1970-01-01 to the date in the proleptic Gregorian
//            calendar (1970-01-01 is 0, 2000-03-01 is 11 017, days before
//            1970 are negative)
//   state  = DailySalt + day          (modulo 2^64; a negative day wraps)
//   z      = the first output of the board-number generator of deal.h
//            (SplitMix64) seeded with state
//   number = 1 + ((z >> 32) * 999 999 999 >> 32)
// The last step scales the high 32 bits onto 1 to 999 999 999 with a
// multiply-high, so every date gives a valid board number. The salt keeps
// today's number apart from the deal's own first draw for board `day`.
// Changing any of this changes every day's board players have compared.

#include <cstdint>

#include "rules/deal.h"

namespace brixel {

// A date of the proleptic Gregorian calendar: month 1 to 12, day of the
// month from 1.
struct CivilDate {
    std::int32_t Year = 1970;
    std::int32_t Month = 1;
    std::int32_t Day = 1;

    friend constexpr bool operator==(const CivilDate&, const CivilDate&) = default;
};

inline constexpr std::uint64_t DailySalt = 0x2545F4914F6CDD1Du;

constexpr bool LeapYear(std::int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr std::int32_t DaysInMonth(std::int32_t year, std::int32_t month) {
    constexpr std::int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

// Years 1 to 9999, a month of the year and a day of that month.
constexpr bool ValidCivilDate(const CivilDate& date) {
    return date.Year >= 1 && date.Year <= 9999 && date.Day >= 1 && date.Day <= DaysInMonth(date.Year, date.Month);
}

// Days from 1970-01-01 to `date` (a valid date). The year is counted from
// March, so that the leap day falls at the end of a counted year: the day of
// that year is then a fixed function of the month, and the years' lengths
// follow the 400-year cycle of 146 097 days.
constexpr std::int64_t DaysSinceEpoch(const CivilDate& date) {
    const std::int64_t year = date.Year - (date.Month <= 2 ? 1 : 0);
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;                                    // 0 to 399
    const std::int64_t month = date.Month > 2 ? date.Month - 3 : date.Month + 9;       // March is 0
    const std::int64_t dayOfYear = (153 * month + 2) / 5 + date.Day - 1;               // 0 to 365
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719 468 days from 0000-03-01 to 1970-01-01.
    return era * 146097 + dayOfEra - 719468;
}

// The board number of `date` (a valid date), as derived above: always from
// MinBoardNumber to MaxBoardNumber.
constexpr std::uint32_t DailyBoardNumber(const CivilDate& date) {
    BoardNumberSource source(DailySalt + static_cast<std::uint64_t>(DaysSinceEpoch(date)));
    const std::uint64_t high = source.Next() >> 32;
    return MinBoardNumber + static_cast<std::uint32_t>((high * (MaxBoardNumber - MinBoardNumber + 1)) >> 32);
}

}  // namespace brixel
