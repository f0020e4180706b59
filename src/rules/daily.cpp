#include "rules/daily.h"

namespace brixel {
namespace {

// Known days: a compiler or target that computed the derivation differently
// (the 32-bit Windows build included, which is not run here) fails to build.
// tests/rules/daily_test.cpp holds the fuller table that runs.
static_assert(DaysSinceEpoch({1970, 1, 1}) == 0);
static_assert(DailyBoardNumber({1970, 1, 1}) == 753439610);
static_assert(DailyBoardNumber({2000, 2, 29}) == 722148169);
static_assert(DailyBoardNumber({1969, 12, 31}) == 506780687);

}  // namespace
}  // namespace brixel
