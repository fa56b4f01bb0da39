// SPDX-License-Identifier: GPL-3.0-or-later
// Day counting, the leap rule and the refresh of today's report.
#include "TestSupport.h"

#include "engine/errors.h"
#include "engine/greatdays.h"
#include "engine/namedaydb.h"
#include "engine/refresh.h"
#include "engine/settings.h"
#include "engine/today.h"

namespace kelmorra::test {
namespace {

using EngineTestToday = EngineTest;

// February has 28 days here whatever the year, and the day is added without a check against its
// month. So 29 February is 31 + 29 = 60, the same as 1 March at 59 + 1, and 31 April is 90 + 31 =
// 121, the same as 1 May. Only a month outside 1 to 12 gives 0.
TEST(DayOfYear, CountsEveryYearAsACommonYear)
{
    struct Row {
        const char* name;
        unsigned day, month;
        unsigned expected;
    };
    const Row rows[] = {
        {"1 January is day 1", 1, 1, 1},
        {"1 February follows the 31 days of January", 1, 2, 32},
        {"29 February counts as 1 March", 29, 2, 60},
        {"1 March is day 60", 1, 3, 60},
        {"31 April is not checked and counts as 1 May", 31, 4, 121},
        {"1 May is day 121", 1, 5, 121},
        {"31 December is day 365, never 366", 31, 12, 365},
        {"a month before January has no day number", 1, 0, 0},
        {"a month after December has no day number", 1, 13, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DayOfYear(row.day, row.month), row.expected);
    }
}

// The rule differs from the Gregorian one, in which 1900 and 2100 are common years. Putting the
// century exception in would break both rows, and also the refresh row for 2100 below.
TEST(IsLeapYear, EveryFourthYearWithoutTheCenturyException)
{
    struct Row {
        const char* name;
        int year;
        bool leap;
    };
    const Row rows[] = {
        {"1900 is a leap year", 1900, true}, {"2000 is a leap year", 2000, true}, {"2004 is a leap year", 2004, true},
        {"2005 is not", 2005, false},        {"2007 is not", 2007, false},        {"2008 is a leap year", 2008, true},
        {"2100 is a leap year", 2100, true}, {"2102 is not", 2102, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsLeapYear(row.year), row.leap);
    }
}

// A database that names the days the table below lands on.
ByteImage RefreshFixture()
{
    // The fixture has a single calendar, in Windows-1250. Each day not listed holds "x", which the
    // summary shows as "- nikto -"; the row for 21 September relies on that.
    return NameDayImage({{"Slovensk\xFD", 1, {{1, "Nov\xFD rok"}, {60, "Roman"}, {121, "Filip"}, {365, "Silvester"}}}});
}

// The texts of a row are Windows-1250 bytes, as the engine hands them to the display. PrintTo
// makes GoogleTest print the row's name in place of a dump of the struct.
struct DateRow {
    const char* name;
    CivilDate date;
    const char* caption;
    int dayOfYear;
    int leap;
    const char* names;
    const char* monthName;
    friend void PrintTo(const DateRow& row, std::ostream* os) { *os << row.name; }
};

// EngineTest gives each row a reset engine and an empty folder. The parameter comes from
// WithParamInterface because TestWithParam would bring in a second Test base class.
class RefreshTodayDates : public EngineTest, public ::testing::WithParamInterface<DateRow> {};

TEST_P(RefreshTodayDates, FillsTodayAndShowsDateTimeAndSummary)
{
    const DateRow& row = GetParam();
    WriteFile("ndata.dat", RefreshFixture().bytes());
    // Set 2 reads no great days file, so the folder needs only ndata.dat. With set 0 the refresh
    // would fail for want of wdata.dat.
    Settings.GreatDaySet = 2;
    FixCurrentDate(row.date);
    // The constructor attaches the display to the engine, so it has to exist before the refresh or
    // nothing would be recorded.
    RecordingDisplay display;

    RefreshToday();

    EXPECT_EQ(TodayInfo.day, row.date.day);
    EXPECT_EQ(TodayInfo.year, row.date.year);
    EXPECT_EQ(TodayInfo.monthName.str(), row.monthName);
    EXPECT_EQ(TodayInfo.dayOfYear, row.dayOfYear);
    EXPECT_EQ(TodayInfo.isLeapYear, row.leap);
    // The order counts as well: the date and the time come before the summary, which is why a
    // failed refresh further down has still shown them.
    EXPECT_EQ(display.calls, (std::vector<std::string>{"date", "time", "summary"}));
    ASSERT_EQ(display.dates.size(), 1u);
    EXPECT_EQ(display.dates[0], row.caption);
    ASSERT_EQ(display.times.size(), 1u);
    const std::string& time = display.times[0];
    // The row fixes only a date, so the time is checked for its shape, eight characters with
    // colons at 2 and 5. The size check is an ASSERT because the next line indexes into the text.
    ASSERT_EQ(time.size(), 8u) << time;
    EXPECT_TRUE(time[2] == ':' && time[5] == ':') << time;
    ASSERT_EQ(display.summaries.size(), 1u);
    EXPECT_EQ(display.summaries[0].names, row.names);
    EXPECT_EQ(display.summaries[0].report.at(0).text, "Dnes je " + std::to_string(row.dayOfYear) + " den v roku");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Dates, RefreshTodayDates,
    ::testing::Values(
        DateRow{"1 May 2005 reads 1.maj 2005", {2005, 5, 1}, "1.m\xE1j 2005", 121, 0, "Filip", "m\xE1j"},
        DateRow{"1 January is day 1", {2005, 1, 1}, "1.janu\xE1r 2005", 1, 0, "Nov\xFD rok", "janu\xE1r"},
        DateRow{"29 February of a leap year shows the names of day 60", {2004, 2, 29}, "29.febru\xE1r 2004", 60, 1,
                "Roman", "febru\xE1r"},
        DateRow{"1 March of a common year is day 60 too", {2005, 3, 1}, "1.marec 2005", 60, 0, "Roman", "marec"},
        DateRow{"31 December of a leap year is day 365", {2004, 12, 31}, "31.december 2004", 365, 1, "Silvester",
                "december"},
        DateRow{"2100 counts as a leap year", {2100, 12, 31}, "31.december 2100", 365, 1, "Silvester", "december"},
        DateRow{"the longest month name fits", {2026, 9, 21}, "21.september 2026", 264, 0, "- nikto -",
                "september"}),
    RowName{});
// clang-format on

struct GreatDaySetRow {
    // The set is a signed number and may lie outside the known choices, as -1 does in the last
    // row.
    const char* name;
    std::int32_t greatDaySet;
    const char* lastName; // what LastGreatDay holds afterwards
    friend void PrintTo(const GreatDaySetRow& row, std::ostream* os) { *os << row.name; }
};

class RefreshTodayGreatDaySet : public EngineTest, public ::testing::WithParamInterface<GreatDaySetRow> {};

TEST_P(RefreshTodayGreatDaySet, ReadsTheChosenFileOrNone)
{
    WriteFile("ndata.dat", RefreshFixture().bytes());
    // Both files are present and name different days, so reading the wrong one would show up in
    // the name. The expected name is the part before the dash: "Beltane-ohne" gives "Beltane".
    WriteFile("wdata.dat", "01.05.00.00 Beltane-ohne\r\n");
    WriteFile("sdata.dat", "01.05.00.00 Jarilo-slnko\r\n");
    // The results are filled beforehand so that a set that reads nothing can be told from one that
    // clears them.
    LastGreatDay.name.assign("Predosl\xFD");
    LastGreatDay.days = 12;
    // The literal is split because c is a hex digit and would otherwise be taken into the \xFA
    // escape.
    NextGreatDay.name.assign("Bud\xFA"
                             "ci");
    NextGreatDay.days = 34;
    Settings.GreatDaySet = GetParam().greatDaySet;
    FixCurrentDate(CivilDate{2005, 5, 1});
    RecordingDisplay display;

    RefreshToday();

    // The date is 1 May and both files hold an entry for 1 May, so a great day that falls on the
    // current day counts as the last one and not as the next.
    EXPECT_EQ(LastGreatDay.name.str(), GetParam().lastName);
    ASSERT_EQ(display.summaries.size(), 1u);
    EXPECT_EQ(display.summaries[0].lastName, GetParam().lastName);
    // With any set but 0 and 1, the stored results survive the refresh, and the summary is still
    // built from them: 34 days shows as "34".
    if (GetParam().greatDaySet != 0 && GetParam().greatDaySet != 1) {
        EXPECT_EQ(LastGreatDay.days, 12);
        EXPECT_EQ(NextGreatDay.name.str(), "Bud\xFA"
                                           "ci");
        EXPECT_EQ(NextGreatDay.days, 34);
        EXPECT_EQ(display.summaries[0].nextDays, "34");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sets, RefreshTodayGreatDaySet,
    ::testing::Values(GreatDaySetRow{"set 0 reads wdata", 0, "Beltane"},
                      GreatDaySetRow{"set 1 reads sdata", 1, "Jarilo"},
                      GreatDaySetRow{"set 2 reads no file and keeps the results", 2, "Predosl\xFD"},
                      GreatDaySetRow{"set -1 reads no file and keeps the results", -1, "Predosl\xFD"}),
    RowName{});

// A row describes which files exist and in what state. Its message also decides which type of
// error the test expects.
struct FailureRow {
    const char* name;
    bool writeNameDays;
    std::size_t cutNameDays; // bytes taken off the end of ndata.dat
    const char* greatDays;   // nullptr: no wdata.dat
    const char* message;
    friend void PrintTo(const FailureRow& row, std::ostream* os) { *os << row.name; }
};

class RefreshTodayFailure : public EngineTest, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(RefreshTodayFailure, StopsBeforeTheSummaryWithTodayAlreadyShown)
{
    const FailureRow& row = GetParam();
    if (row.writeNameDays) {
        ByteImage image = RefreshFixture();
        // Taking one byte off the end cuts into the last descriptor, so the calendar's title and
        // names are all still there and the file must be refused nonetheless.
        image.resize(image.size() - row.cutNameDays);
        WriteFile("ndata.dat", image.bytes());
    }
    if (row.greatDays)
        WriteFile("wdata.dat", row.greatDays);
    LastGreatDay.name.assign("Predosl\xFD");
    Settings.GreatDaySet = 0;
    FixCurrentDate(CivilDate{2005, 5, 1});
    RecordingDisplay display;

    // Of the messages in the table only the conversion error contains "integer", so the text is
    // enough to choose the type that Raises has to catch.
    const bool convert = std::string_view(row.message).find("integer") != std::string_view::npos;
    if (convert)
        EXPECT_TRUE(Raises<ConvertError>([] { RefreshToday(); }, row.message));
    else
        EXPECT_TRUE(Raises<InOutError>([] { RefreshToday(); }, row.message));

    // The date and the time were shown before the files were read, and the missing "summary"
    // proves that the error stopped the refresh before that step.
    EXPECT_EQ(display.calls, (std::vector<std::string>{"date", "time"}));
    EXPECT_EQ(display.dates.at(0), "1.m\xE1j 2005");
    EXPECT_EQ(TodayInfo.dayOfYear, 121);
    // The row with the bad field has a good first line that matches 1 May. The old name must
    // remain even so, which means that results are stored only once the whole file has been read.
    EXPECT_EQ(LastGreatDay.name.str(), "Predosl\xFD");
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RefreshTodayFailure,
    ::testing::Values(FailureRow{"missing name day file", false, 0, "01.05.00.00 Beltane-ohne\r\n", "File not found"},
                      FailureRow{"name day file one byte short", true, 1, "01.05.00.00 Beltane-ohne\r\n",
                                 "Read beyond end of file"},
                      FailureRow{"missing great days file", true, 0, nullptr, "File not found"},
                      FailureRow{"great days file with a bad field", true, 0,
                                 "01.05.00.00 Beltane-ohne\r\na1.05.00.00 X\r\n", "'a1' is not a valid integer value"}),
    RowName{});

TEST_F(EngineTestToday, TodayChangesWhenTheDateIsNoLongerTheRefreshedOne)
{
    WriteFile("ndata.dat", RefreshFixture().bytes());
    Settings.GreatDaySet = 2;
    struct Row {
        const char* name;
        CivilDate refreshed, now;
        bool changed;
    };
    // The comparison has to use the whole date. Day numbers alone would miss the change from 29
    // February to 1 March, both day 60, and the same day in another year.
    const Row rows[] = {
        {"the same day", {2005, 5, 1}, {2005, 5, 1}, false},
        {"the next day", {2005, 5, 1}, {2005, 5, 2}, true},
        {"29 February to 1 March, both day 60", {2004, 2, 29}, {2004, 3, 1}, true},
        {"New Year's Eve to New Year", {2025, 12, 31}, {2026, 1, 1}, true},
        {"the same day and month of another year", {2005, 5, 1}, {2006, 5, 1}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The order matters: the refresh records the first date as today, and only then is the
        // current date moved on for TodayChanged() to compare with it.
        FixCurrentDate(row.refreshed);
        RefreshToday();
        FixCurrentDate(row.now);
        EXPECT_EQ(TodayChanged(), row.changed);
    }
    // Before the first RefreshToday nothing shows a date that could be old.
    ResetEngineState();
    FixCurrentDate(CivilDate{2005, 5, 2});
    EXPECT_FALSE(TodayChanged());
}

// The leaves under the start's steps return what they read and make; the tables stay as they were
// until a driver stores the result.
TEST_F(EngineTestToday, TheLeavesOfTheStartReturnWhatTheyReadAndLeaveTheTables)
{
    WriteFile("ndata.dat", RefreshFixture().bytes());
    WriteFile("wdata.dat", "01.05.00.00 Beltane-ohne\r\n");
    SettingsRecord settings;
    // The known filler gives a definite value to bytes that the defaults may not set, such as
    // padding, so the comparison after writing and reading covers the complete record.
    FillBytes(settings, 0x5A);
    ApplyDefaultSettings(settings);
    WriteSettings(SystemPath("vlastne.dat"), settings);
    SettingsRecord read;
    ReadSettings(SystemPath("vlastne.dat"), read);
    EXPECT_TRUE(SameBytes(read, settings));

    // 5 March is day 31 + 28 + 5 = 64, and the search for great days below starts from that
    // number.
    const TodayRecord today = MakeToday({2005, 3, 5});
    EXPECT_EQ(DateCaption(today), "5.marec 2005");
    EXPECT_EQ(today.dayOfYear, 64);
    EXPECT_FALSE(IsAnotherDay(today, {2005, 3, 5}));
    EXPECT_TRUE(IsAnotherDay(today, {2005, 3, 6}));

    const NameDayDatabase db = ReadNameDayDatabase(SystemPath("ndata.dat"));
    // The calendar is counted from 0 but the day from 1, so this is day 60 of the first calendar.
    EXPECT_EQ(db.DayNames(0, 60), "Roman");
    const GreatDaySearch found = ReadGreatDays(SystemPath("wdata.dat"), today.dayOfYear);
    EXPECT_EQ(found.next.name.str(), "Beltane");
    // 1 May is day 121, which is 57 days after day 64.
    EXPECT_EQ(found.next.days, 121 - 64);

    // The calls above worked on local records, so the engine's shared ones must still be in their
    // reset state. A leaf that stored its result itself would fail here.
    EXPECT_TRUE(SameBytes(Settings, SettingsRecord{}));
    EXPECT_EQ(TodayInfo.year, 0);
    EXPECT_TRUE(NameDayDb.nameTables.empty());
    EXPECT_EQ(NextGreatDay.name.str(), "");
    EXPECT_FALSE(std::filesystem::exists("nastav.dat"));
}

} // namespace
} // namespace kelmorra::test
