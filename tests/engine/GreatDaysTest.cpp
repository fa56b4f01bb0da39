// SPDX-License-Identifier: GPL-3.0-or-later
// Great days: the fixed-position reader and the search for the last and the next festival.
#include "TestSupport.h"

#include "engine/errors.h"
#include "engine/greatdays.h"
#include "engine/refresh.h"
#include "engine/today.h"

namespace kelmorra::test {
namespace {

// One half of an expected search result. The search returns a last and a next festival, and each
// is compared by name, description and distance in days.
struct Found {
    std::string name;
    std::string description;
    std::int32_t days;
};

struct SearchRow {
    const char* name;
    std::string text;
    int today;
    Found last;
    Found next;
    // GoogleTest finds this through the argument's type; without it a failing row would be printed
    // as raw bytes.
    friend void PrintTo(const SearchRow& row, std::ostream* os) { *os << row.name; }
};

class GreatDaySearchCases : public ::testing::TestWithParam<SearchRow> {};

// Both results come from one call, so a row pins the past and the coming side together. Days count
// a year of 365: 1 May is 31 + 28 + 31 + 30 + 1 = 121 and 21 June is 172, which makes Litha 51
// days away on day 121. The search does not wrap round the year's end: on day 365 a festival of 6
// January is not next, and on day 5 one of 24 December is not last.
TEST_P(GreatDaySearchCases, FindsTheLastAndTheNextFestival)
{
    const SearchRow& row = GetParam();
    const GreatDaySearch found = SearchGreatDays(row.text, row.today);
    EXPECT_EQ(found.last.name.str(), row.last.name);
    EXPECT_EQ(found.last.description.str(), row.last.description);
    // Today's festival belongs to the last side with 0 days, so the smallest distance on the next
    // side is 1.
    EXPECT_EQ(found.last.days, row.last.days);
    // On equal distance the last side takes the later line and the next side keeps the earlier
    // one: with two festivals on day 60, today 100 gives the second and today 10 gives the first.
    EXPECT_EQ(found.next.name.str(), row.next.name);
    EXPECT_EQ(found.next.description.str(), row.next.description);
    EXPECT_EQ(found.next.days, row.next.days);
}

// The fields stand at fixed positions: the day at 0, the month at 3, two more numbers at 6 and 9,
// and the text from 12 on, split at its first dash. The comment line and the empty line must be
// passed over. The four dates are days 33, 80, 121 and 172.
const std::string kFestivals = "; Kolo roka\r\n"
                               "\r\n"
                               "02.02.00.00 Imbolc-svetlo\r\n"
                               "21.03.00.00 Ostara-jar\r\n"
                               "01.05.00.00 Beltane-ohne\r\n"
                               "21.06.00.00 Litha-slnovrat\r\n";
// 400 is more than two days of one year can lie apart, so it cannot be taken for a real distance.
// Only the past side carries a text when nothing was found.
const Found kNoPast{"", "- v minulom roku -", 400};
const Found kNoNext{"", "", 400};
// Longer than the 32 characters a name holds, so the dash behind it stands past the cut: the text
// has to be split first and shortened afterwards.
const std::string kLong(50, 'n');

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, GreatDaySearchCases,
    ::testing::Values(
        SearchRow{"a festival today is the last with 0 days", kFestivals, 121, {"Beltane", "ohne", 0},
                  {"Litha", "slnovrat", 51}},
        SearchRow{"a festival tomorrow is the next with 1 day", kFestivals, 120, {"Ostara", "jar", 40},
                  {"Beltane", "ohne", 1}},
        SearchRow{"before the first festival there is no last", kFestivals, 1, kNoPast, {"Imbolc", "svetlo", 32}},
        SearchRow{"after the last festival early January is not the next",
                  "06.01.00.00 Tri kr\xE1li-zjavenie\r\n21.06.00.00 Litha-slnovrat\r\n", 365,
                  {"Litha", "slnovrat", 193}, kNoNext},
        SearchRow{"late December is not the last in early January", "24.12.00.00 Vianoce-\r\n", 5, kNoPast,
                  {"Vianoce", "", 353}},
        SearchRow{"only comments and empty lines find nothing", "; jeden\r\n\r\n;dva\r\n", 100, kNoPast, kNoNext},
        SearchRow{"an empty file finds nothing", "", 100, kNoPast, kNoNext},
        SearchRow{"of two past festivals on one date the later line wins",
                  "01.03.00.00 Prv\xFD-a\r\n01.03.00.00 Druh\xFD-b\r\n", 100, {"Druh\xFD", "b", 40}, kNoNext},
        SearchRow{"of two coming festivals on one date the earlier line wins",
                  "01.03.00.00 Prv\xFD-a\r\n01.03.00.00 Druh\xFD-b\r\n", 10, kNoPast, {"Prv\xFD", "a", 50}},
        SearchRow{"order does not matter apart from ties",
                  "21.06.00.00 Litha-\r\n02.02.00.00 Imbolc-\r\n01.05.00.00 Beltane-\r\n21.03.00.00 Ostara-\r\n", 100,
                  {"Ostara", "", 20}, {"Beltane", "", 21}},
        SearchRow{"the name ends at the first dash and the second is dropped",
                  "01.05.00.00 Beltane-ohne-noc\r\n", 121, {"Beltane", "ohnenoc", 0}, kNoNext},
        SearchRow{"spaces around the dash stay", "01.05.00.00 Beltane - ohne \r\n", 121, {"Beltane ", " ohne ", 0},
                  kNoNext},
        SearchRow{"no dash gives an empty description", "01.05.00.00 Beltane\r\n", 121, {"Beltane", "", 0}, kNoNext},
        SearchRow{"a day field of a space and a digit converts and is no comment", " 1.05.00.00 Beltane-\r\n", 121,
                  {"Beltane", "", 0}, kNoNext},
        SearchRow{"the name is cut to 32 and the description to 40",
                  "01.05.00.00 " + kLong + "-" + std::string(50, 'd') + "\r\n", 121,
                  {std::string(32, 'n'), std::string(40, 'd'), 0}, kNoNext},
        SearchRow{"a line ending at position 12 is a festival without texts", "01.05.00.00 \r\n", 121, {"", "", 0},
                  kNoNext},
        SearchRow{"a line ending at position 11 is a festival without texts", "01.05.00.00", 125, {"", "", 4},
                  kNoNext},
        SearchRow{"a month outside 1 to 12 takes no part",
                  "31.12.00.00 December-\r\n05.13.00.00 Trinasty-\r\n01.00.00.00 Nulty-\r\n", 365,
                  {"December", "", 0}, kNoNext},
        SearchRow{"on 29 February a festival of 1 March is already the last", "01.03.00.00 Marec-\r\n", 60,
                  {"Marec", "", 0}, kNoNext},
        SearchRow{"a festival of 29 February counts as 1 March", "29.02.00.00 Priestupn\xFD-\r\n", 59, kNoPast,
                  {"Priestupn\xFD", "", 1}},
        SearchRow{"bare LF ends a line as CR LF does and the last line needs no end",
                  "02.02.00.00 Imbolc-svetlo\n21.03.00.00 Ostara-jar\r\n01.05.00.00 Beltane-ohne", 100,
                  {"Ostara", "jar", 20}, {"Beltane", "ohne", 21}}),
    RowName{});
// clang-format on

TEST(GreatDaySearch, KeepsTheFourNumbersOfTheFestival)
{
    // The field ' 7' converts to 7, and 99 is kept as it stands: the last two numbers have no
    // range like the month's.
    const GreatDaySearch found = SearchGreatDays("01.05.12.34 Beltane-\r\n21.06. 7.99 Litha-\r\n", 121);
    EXPECT_EQ(found.last.day, 1);
    EXPECT_EQ(found.last.month, 5);
    EXPECT_EQ(found.last.thirdNumber, 12);
    EXPECT_EQ(found.last.fourthNumber, 34);
    EXPECT_EQ(found.next.day, 21);
    EXPECT_EQ(found.next.month, 6);
    EXPECT_EQ(found.next.thirdNumber, 7);
    EXPECT_EQ(found.next.fourthNumber, 99);

    const GreatDaySearch none = SearchGreatDays("", 121);
    EXPECT_EQ(none.last.day + none.last.month + none.last.thirdNumber + none.last.fourthNumber, 0);
}

TEST(GreatDaySearch, ABadNumberFieldStopsTheReadingNamingItsCharacters)
{
    struct Row {
        const char* name;
        const char* line;
        const char* message;
    };
    const Row rows[] = {
        {"a trailing space in the day", "1 .05.00.00 Beltane-", "'1 ' is not a valid integer value"},
        {"a letter in the month", "01.a1.00.00 Beltane-", "'a1' is not a valid integer value"},
        {"two spaces in the third number", "01.05.  .00 Beltane-", "'  ' is not a valid integer value"},
        {"a letter after the fourth number's digit", "01.05.00.0x Beltane-", "'0x' is not a valid integer value"},
        {"a line shorter than 11 characters", "01.05.00.0", "'0' is not a valid integer value"},
        {"a line ending before the third number", "01.05", "'' is not a valid integer value"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The bad line stands between two good ones, so a reader that skipped it would return a
        // result instead of raising. The message quotes what the line has at the field, which is
        // '' at position 6 of '01.05'.
        const std::string text = std::string("02.02.00.00 Imbolc-\r\n") + row.line + "\r\n21.06.00.00 Litha-\r\n";
        EXPECT_TRUE(Raises<ConvertError>([&] { SearchGreatDays(text, 121); }, row.message));
    }
}

class LoadGreatDaysTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first so that nothing in it can overwrite the marker values below.
        EngineTest::SetUp();
        TodayInfo.dayOfYear = 121;
        LastGreatDay.name.assign("Predo\x9Al\xFD");
        LastGreatDay.days = 12;
        // The literal is split because 'c' is a hex digit and would be read as part of the escape.
        NextGreatDay.name.assign("Bud\xFA"
                                 "ci");
        NextGreatDay.days = 34;
    }
    void ExpectResultsUnchanged()
    {
        EXPECT_EQ(LastGreatDay.name.str(), "Predo\x9Al\xFD");
        EXPECT_EQ(LastGreatDay.days, 12);
        EXPECT_EQ(NextGreatDay.name.str(), "Bud\xFA"
                                           "ci");
        EXPECT_EQ(NextGreatDay.days, 34);
    }
};

TEST_F(LoadGreatDaysTest, ReplacesBothResultsFromTheFileForToday)
{
    WriteFile("wdata.dat", kFestivals);
    LoadGreatDays("wdata.dat", TodayInfo.dayOfYear);
    EXPECT_EQ(LastGreatDay.name.str(), "Beltane");
    EXPECT_EQ(LastGreatDay.days, 0);
    EXPECT_EQ(NextGreatDay.name.str(), "Litha");
    EXPECT_EQ(NextGreatDay.days, 51);
}

TEST_F(LoadGreatDaysTest, ResultsChangeOnlyAfterTheWholeFileWasRead)
{
    // The first line would be today's festival; the reading stops at the second.
    WriteFile("wdata.dat", "01.05.00.00 Beltane-ohne\r\n21.06.00.0x Litha-slnovrat\r\n");
    // Beltane falls on day 121 and would already be the last festival with 0 days, so a loader
    // storing results line by line would show it here.
    EXPECT_TRUE(Raises<ConvertError>([] { LoadGreatDays("wdata.dat", TodayInfo.dayOfYear); },
                                     "'0x' is not a valid integer value"));
    ExpectResultsUnchanged();
}

TEST_F(LoadGreatDaysTest, AMissingFileLeavesTheResults)
{
    // Nothing writes wdata.dat here, so the test relies on starting in a folder without one.
    EXPECT_TRUE(Raises<InOutError>([] { LoadGreatDays("wdata.dat", TodayInfo.dayOfYear); }, "File not found"));
    ExpectResultsUnchanged();
}

} // namespace
} // namespace kelmorra::test
