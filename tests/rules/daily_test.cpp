// Today's board: known dates give their known numbers on every platform the
// tests run on (Linux, and Windows under wine); every date gives a valid
// number; the day count follows the calendar across leap days and year ends.

#include <gtest/gtest.h>

#include <set>

#include "rules/daily.h"
#include "rules/deal.h"

namespace brixel {
namespace {

TEST(DailyBoardNumber, KnownDatesGiveTheirKnownNumbers) {
    // Computed once with an independent implementation written in the
    // derivation's terms (daily.h), with the day count taken from Python's
    // calendar (date.toordinal).
    struct Known {
        CivilDate date;
        std::int64_t day;
        std::uint32_t number;
    };
    const Known known[] = {
        {{1, 1, 1}, -719162, 864853345},
        {{1600, 2, 29}, -135081, 7006282},
        {{1900, 2, 28}, -25509, 866463376},
        {{1900, 3, 1}, -25508, 76981467},  // 1900 has no leap day
        {{1969, 12, 31}, -1, 506780687},
        {{1970, 1, 1}, 0, 753439610},
        {{2000, 2, 29}, 11016, 722148169},
        {{2000, 3, 1}, 11017, 295820624},
        {{2024, 2, 29}, 19782, 364176731},
        {{2026, 12, 31}, 20818, 370879566},
        {{2027, 1, 1}, 20819, 895440307},
        {{2027, 1, 4}, 20822, 417533076},
        {{2028, 2, 29}, 21243, 526338106},
        {{2100, 3, 1}, 47541, 9182976},
        {{9999, 12, 31}, 2932896, 647784278},
    };
    for (const Known& k : known) {
        SCOPED_TRACE(std::to_string(k.date.Year) + "-" + std::to_string(k.date.Month) + "-" +
                     std::to_string(k.date.Day));
        ASSERT_TRUE(ValidCivilDate(k.date));
        EXPECT_EQ(DaysSinceEpoch(k.date), k.day);
        EXPECT_EQ(DailyBoardNumber(k.date), k.number);
    }
}

// The day after `date` by the calendar's own rules, independently of the
// day count.
CivilDate NextDay(CivilDate date) {
    if (++date.Day > DaysInMonth(date.Year, date.Month)) {
        date.Day = 1;
        if (++date.Month > 12) {
            date.Month = 1;
            ++date.Year;
        }
    }
    return date;
}

TEST(DailyBoardNumber, EveryDayOfFourCenturiesIsOneDayOnAndHasAValidNumber) {
    // 1900 to 2299: century years with and without a leap day, every year
    // end and month end. Consecutive days count one apart, and their numbers
    // vary (a broken mix would repeat or stall).
    CivilDate date{1900, 1, 1};
    std::int64_t day = DaysSinceEpoch(date);
    std::set<std::uint32_t> numbers;
    std::int32_t days = 0;
    for (; date.Year < 2300; date = NextDay(date), ++day, ++days) {
        ASSERT_TRUE(ValidCivilDate(date));
        ASSERT_EQ(DaysSinceEpoch(date), day) << date.Year << "-" << date.Month << "-" << date.Day;
        const std::uint32_t number = DailyBoardNumber(date);
        ASSERT_TRUE(ValidBoardNumber(number)) << number;
        numbers.insert(number);
    }
    EXPECT_EQ(days, 146097);
    // Random numbers of this range would repeat about ten times in so many days.
    EXPECT_GT(numbers.size(), static_cast<std::size_t>(days - 100));
}

TEST(ValidCivilDate, RefusesDaysTheCalendarDoesNotHave) {
    const struct {
        CivilDate date;
        bool valid;
    } cases[] = {
        {{2024, 2, 29}, true},  {{2023, 2, 29}, false}, {{1900, 2, 29}, false}, {{2000, 2, 29}, true},
        {{2027, 4, 31}, false}, {{2027, 12, 31}, true}, {{2027, 13, 1}, false}, {{2027, 0, 1}, false},
        {{2027, 1, 0}, false},  {{0, 1, 1}, false},     {{10000, 1, 1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.date.Year) + "-" + std::to_string(c.date.Month) + "-" +
                     std::to_string(c.date.Day));
        EXPECT_EQ(ValidCivilDate(c.date), c.valid);
    }
}

}  // namespace
}  // namespace brixel
