// SPDX-License-Identifier: GPL-3.0-or-later
// The main summary: the main calendar, today's names, the report and the great-day labels.
#include "TestSupport.h"

#include "engine/greatdays.h"
#include "engine/namedaydb.h"
#include "engine/people.h"
#include "engine/refresh.h"
#include "engine/settings.h"
#include "engine/summary.h"
#include "engine/today.h"

namespace kelmorra::test {
namespace {

// The fixtures and TodayInfo must use the same number. In a common year it is 10 April: 31 + 28 +
// 31 + 10 = 100.
constexpr int kToday = 100;

// Replaces the whole engine database with one parsed from a freshly built image, so a second call
// drops the first set of calendars. `blankTitle` names the blank calendar, which is there in
// addition to those listed.
void UseDatabase(const std::vector<CalendarFixture>& calendars, std::string_view blankTitle = "")
{
    NameDayDb = NameDayDatabase::Parse(NameDayImage(calendars, blankTitle).bytes());
}

// The language lines: what follows the report head and comes before the reminders' empty line.
std::vector<std::string> LanguageLines(const SummaryView& view)
{
    std::vector<std::string> lines;
    // Indexes 0 to 4 are the head, and the last line is the empty one, so a report of 6 lines
    // gives nothing and one of 7 gives index 5. This holds only while no reminder is due, since
    // reminder lines would follow the empty line and be taken for languages. Writing `i + 1 <
    // size` avoids the wrap that `size - 1` has on an empty report.
    for (std::size_t i = 5; i + 1 < view.report.size(); ++i)
        lines.push_back(view.report[i].text);
    return lines;
}

struct MainCalendarRow {
    const char* name;
    std::vector<CalendarFixture> calendars;
    // A position among the offered calendars, not a calendar number. With K offered, 0 to K - 1
    // pick one of them, K picks the blank calendar, and the values tried outside that range, -1
    // and 7, pick calendar 0.
    std::int32_t mainCalendar;
    const char* names; // Label7
    const char* title; // Label9
    // GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
    // instead of the bytes of the struct.
    friend void PrintTo(const MainCalendarRow& row, std::ostream* os) { *os << row.name; }
};

// WithParamInterface is added instead of using TestWithParam, because EngineTest already brings in
// the GoogleTest base class and a second one would clash.
class MainCalendarChoice : public EngineTest, public ::testing::WithParamInterface<MainCalendarRow> {};

TEST_P(MainCalendarChoice, NamesAndTitleOfToday)
{
    const MainCalendarRow& row = GetParam();
    UseDatabase(row.calendars, "Pr\xE1zdny");
    Settings.MainCalendar = row.mainCalendar;
    TodayInfo.dayOfYear = kToday;

    const SummaryView view = BuildMainSummary();

    EXPECT_EQ(view.names, row.names);
    EXPECT_EQ(view.calendarTitle, row.title);
    // The overload without arguments also stores the title in this global, beside returning it in
    // the view.
    EXPECT_EQ(mainCalendarTitle.str(), row.title);
}

// Calendar 0 is not offered, so picking it differs from picking the first offered calendar.
// clang-format off
const std::vector<CalendarFixture> kFourCalendars = {
    {"Ma\xEF" "arsk\xFD", 0, {{kToday, "Adam"}}},
    {"Slovensk\xFD", 1, {{kToday, "Bohuslav"}}},
    {"\xC8" "esk\xFD", 1, {{kToday, "Cyril"}}},
    {"Po\xBEsk\xFD", 1, {{kToday, "Du\x9A" "an"}}},
};

// With kFourCalendars, calendar 0 is not offered, so position 0 is calendar 1 (Bohuslav) and K is
// 3. Joining looks only at calendars behind the main one and needs an exactly equal title. "-
// nikto -" stands for a main calendar without an entry today, while the blank calendar has an
// entry that is empty: it reads as "" and, when joined, leaves the trailing comma in "Peter, ".
INSTANTIATE_TEST_SUITE_P(
    Cases, MainCalendarChoice,
    ::testing::Values(
        MainCalendarRow{"position 0 is the first offered calendar", kFourCalendars, 0, "Bohuslav", "Slovensk\xFD"},
        MainCalendarRow{"offered at 0 2 3 position 1 is calendar 2",
                        {{"A", 1, {{kToday, "Adam"}}}, {"B", 0, {{kToday, "Bohuslav"}}},
                         {"C", 1, {{kToday, "Cyril"}}}, {"D", 1, {{kToday, "Du\x9A" "an"}}}},
                        1, "Cyril", "C"},
        MainCalendarRow{"position -1 is calendar 0", kFourCalendars, -1, "Adam", "Ma\xEF" "arsk\xFD"},
        MainCalendarRow{"position K is the blank calendar", kFourCalendars, 3, "", "Pr\xE1zdny"},
        MainCalendarRow{"position beyond K is calendar 0", kFourCalendars, 7, "Adam", "Ma\xEF" "arsk\xFD"},
        MainCalendarRow{"no offered calendar position 0 is the blank calendar", {{"A", 0, {{kToday, "Adam"}}}}, 0,
                        "", "Pr\xE1zdny"},
        MainCalendarRow{"same title calendars after the main one are joined",
                        {{"Sk", 1, {{kToday, "Peter"}}}, {"Sk", 0, {{kToday, "Pavol"}}}, {"Cz", 0, {{kToday, "Petr"}}}},
                        0, "Peter, Pavol", "Sk"},
        MainCalendarRow{"a same title calendar before the main one is not joined",
                        {{"Sk", 0, {{kToday, "Pavol"}}}, {"Sk", 1, {{kToday, "Peter"}}}}, 0, "Peter", "Sk"},
        MainCalendarRow{"titles are compared case sensitively",
                        {{"Sk", 1, {{kToday, "Peter"}}}, {"sk", 0, {{kToday, "Pavol"}}}}, 0, "Peter", "Sk"},
        MainCalendarRow{"nobody in the main calendar reads nikto", {{"Sk", 1}, {"Cz", 0, {{kToday, "Petr"}}}}, 0,
                        "- nikto -", "Sk"},
        MainCalendarRow{"nikto comes before the joined names", {{"Sk", 1}, {"Sk", 0, {{kToday, "Pavol"}}}}, 0,
                        "- nikto -, Pavol", "Sk"},
        MainCalendarRow{"nobody in a joined calendar adds nothing",
                        {{"Sk", 1, {{kToday, "Peter"}}}, {"Sk", 0}, {"Sk", 0, {{kToday, "Pavol"}}}}, 0,
                        "Peter, Pavol", "Sk"},
        MainCalendarRow{"a blank calendar titled like the main one joins its empty entry",
                        {{"Pr\xE1zdny", 1, {{kToday, "Peter"}}}}, 0, "Peter, ", "Pr\xE1zdny"}),
    RowName{});
// clang-format on

struct LanguageRow {
    const char* name;
    std::vector<CalendarFixture> calendars;
    std::vector<int> ticked; // positions among the offered calendars
    // Expected in the order of the offered calendars, whatever the order in `ticked`.
    std::vector<std::string> lines;
    friend void PrintTo(const LanguageRow& row, std::ostream* os) { *os << row.name; }
};

class TickedLanguages : public EngineTest, public ::testing::WithParamInterface<LanguageRow> {};

// A language line joins every calendar of the same title, also those before the offered one. Pavol
// in an unoffered Sk followed by Peter in an offered Sk gives "Sk: Pavol, Peter" here, where the
// main calendar shows only "Peter". A comma is added only once there is some text, so an empty
// entry followed by Pavol gives "Sk: Pavol".
TEST_P(TickedLanguages, OneLinePerTickedOfferedCalendar)
{
    const LanguageRow& row = GetParam();
    UseDatabase(row.calendars);
    // The index counts offered calendars only: with Hu not offered, flag 1 belongs to Cz although
    // Cz is calendar 2.
    for (const int o : row.ticked)
        Settings.ShowLanguage[o] = 1;
    TodayInfo.dayOfYear = kToday;

    EXPECT_EQ(LanguageLines(BuildMainSummary()), row.lines);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, TickedLanguages,
    ::testing::Values(
        LanguageRow{"no ticked language gives no line", {{"Sk", 1, {{kToday, "Peter"}}}}, {}, {}},
        LanguageRow{"a language joins every calendar of its title offered or not",
                    {{"Sk", 1, {{kToday, "Peter"}}}, {"Cz", 1, {{kToday, "Petr"}}}, {"Sk", 0, {{kToday, "Pavol"}}}},
                    {0},
                    {"Sk: Peter, Pavol"}},
        LanguageRow{"a calendar before the offered one is joined too",
                    {{"Sk", 0, {{kToday, "Pavol"}}}, {"Sk", 1, {{kToday, "Peter"}}}}, {0}, {"Sk: Pavol, Peter"}},
        LanguageRow{"nobody in every calendar of the language reads nie je",
                    {{"Sk", 1}, {"Sk", 0}, {"Cz", 1, {{kToday, "Petr"}}}}, {0}, {"Sk: -nie je-"}},
        LanguageRow{"flags follow the offered positions not the calendar numbers",
                    {{"Hu", 0, {{kToday, "\xC1" "d\xE1m"}}}, {"Sk", 1, {{kToday, "Peter"}}}, {"Cz", 1, {{kToday, "Petr"}}}},
                    {1},
                    {"Cz: Petr"}},
        LanguageRow{"two offered calendars of one title give two lines",
                    {{"Sk", 1, {{kToday, "Peter"}}}, {"Sk", 1, {{kToday, "Pavol"}}}},
                    {0, 1},
                    {"Sk: Peter, Pavol", "Sk: Peter, Pavol"}},
        LanguageRow{"lines come in the order of the offered calendars",
                    {{"Sk", 1, {{kToday, "Peter"}}}, {"Cz", 1, {{kToday, "Petr"}}}}, {1, 0}, {"Sk: Peter", "Cz: Petr"}},
        LanguageRow{"a flag without an offered calendar is not used", {{"Sk", 1, {{kToday, "Peter"}}}}, {5}, {}},
        LanguageRow{"an empty entry before any name adds no comma",
                    {{"Sk", 1, {{kToday, ""}}}, {"Sk", 0, {{kToday, "Pavol"}}}}, {0}, {"Sk: Pavol"}},
        LanguageRow{"interleaved titles keep the order of their calendars",
                    {{"Sk", 1, {{kToday, "A"}}}, {"Cz", 1, {{kToday, "B"}}}, {"Sk", 0, {{kToday, "C"}}},
                     {"Cz", 0, {{kToday, "D"}}}, {"Sk", 0, {{kToday, "E"}}}},
                    {1, 0},
                    {"Sk: A, C, E", "Cz: B, D"}},
        LanguageRow{"a title that begins another is a language of its own",
                    {{"Sk", 1, {{kToday, "Peter"}}}, {"Skx", 1, {{kToday, "Pavol"}}}, {"S", 0, {{kToday, "Jan"}}}},
                    {0, 1},
                    {"Sk: Peter", "Skx: Pavol"}},
        LanguageRow{"the blank calendar's empty entry is not joined to its title",
                    {{"Pr\xE1zdny", 1, {{kToday, "Peter"}}}}, {0}, {"Pr\xE1zdny: Peter"}}),
    RowName{});
// clang-format on

class SummaryTest : public EngineTest {};

TEST_F(SummaryTest, OfferedCalendarsBeyondThe128thCountAsNotTicked)
{
    std::vector<CalendarFixture> calendars;
    // All 130 calendars are offered, two more than there are flags, so positions 128 and 129 have
    // no flag to look up. Each has its own title, which keeps the lines from being joined.
    for (int c = 0; c < 130; ++c)
        calendars.push_back({"K" + std::to_string(c), 1, {{kToday, "Meno" + std::to_string(c)}}});
    UseDatabase(calendars);
    // The loop variable must be a reference, or only copies of the flags would be set.
    for (std::uint8_t& flag : Settings.ShowLanguage)
        flag = 1;
    TodayInfo.dayOfYear = kToday;

    const std::vector<std::string> lines = LanguageLines(BuildMainSummary());

    // ASSERT and not EXPECT, because front() and back() below are undefined on an empty vector.
    ASSERT_EQ(lines.size(), 128u);
    EXPECT_EQ(lines.front(), "K0: Meno0");
    EXPECT_EQ(lines.back(), "K127: Meno127");
}

TEST_F(SummaryTest, TheReportLinesAndTheirStyles)
{
    struct Row {
        const char* name;
        std::uint8_t leap;
        const char* leapLine;
    };
    const Row rows[] = {
        {"in a leap year", 1, "Tento rok je prestupn\xFD"},
        {"in a common year", 0, "Tento rok nie je prestupn\xFD"},
    };
    // Day 60 is 29 February in a leap year and 1 March in a common one. The names are looked up by
    // day number, so both rows read Roman.
    UseDatabase({{"Sk", 1, {{60, "Roman"}}}});
    Settings.ShowLanguage[0] = 1;
    TodayInfo.dayOfYear = 60;
    // The count has to cover the slot filled below for the person to be part of the table.
    PeopleDb.PersonCount = 1;
    PeopleDb.Persons[0] = MakePerson("J\xE1n", "Nov\xE1k");
    // Months count from 0 here, so this is 1 March: 31 + 28 + 1 = 60. Both rows expect the
    // reminder for today.
    PeopleDb.Persons[0].Events[0] = MakeEvent(1, 2, "Narodeniny");
    const Rgb black{0, 0, 0};
    const Rgb red{255, 0, 0};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Nothing else changes between the rows, so only the second report line may differ.
        TodayInfo.isLeapYear = row.leap;

        // The first five lines are the head that LanguageLines skips, the sixth is the one ticked
        // language, then comes the empty line, and a due reminder takes two lines: the person in
        // red, then the event. Whole lines are compared, so a change of colour, size or flag fails
        // the test as much as a change of text.
        const std::vector<ReportLine> expected = {
            {"Dnes je 60 den v roku", true, {}, 0, false},
            {row.leapLine, true, {}, 0, false},
            {"", true, {}, 0, false},
            {"Men\xE1", false, black, 10, true},
            {"", false, black, 10, false},
            {"Sk: Roman", false, black, 10, false},
            {"", false, black, 10, false},
            {"J\xE1n Nov\xE1k", false, red, 12, true},
            {" m\xE1 dnes sviatok \"Narodeniny\" !", false, black, 10, false},
        };
        EXPECT_EQ(BuildMainSummary().report, expected);
    }
}

TEST_F(SummaryTest, ShowModeHidesOnlyThePanelAndTheReport)
{
    struct Row {
        const char* name;
        std::uint8_t showMode;
        bool visible;
    };
    // Only 0 makes them visible. The 7 is there so that a test for "equal to 1" would not pass as
    // the hiding rule.
    const Row rows[] = {{"text mode shows them", 0, true},
                        {"preview mode hides them", 1, false},
                        {"any other mode hides them", 7, false}};
    UseDatabase({{"Sk", 1, {{kToday, "Peter"}}}});
    TodayInfo.dayOfYear = kToday;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Settings.ShowMode = row.showMode;
        const SummaryView view = BuildMainSummary();
        EXPECT_EQ(view.panelAndReportVisible, row.visible);
        EXPECT_EQ(view.names, "Peter");
        EXPECT_EQ(view.calendarTitle, "Sk");
        // Five head lines and the empty line, as no language is ticked and nobody has an event.
        // The report is built in full even when it is hidden.
        EXPECT_EQ(view.report.size(), 6u);
    }
}

TEST_F(SummaryTest, GreatDayLabels)
{
    struct Row {
        const char* name;
        std::int32_t lastDays, nextDays;
        const char* lastShown;
        const char* nextShown;
    };
    // 400 is a mark and not a number of days, so it must not appear as digits, while 0 is a real
    // count and must not be taken for a missing one.
    const Row rows[] = {
        {"400 shows question marks", 400, 400, "??", "??"},
        {"0 shows 0", 0, 0, "0", "0"},
        {"other numbers show in decimal", 17, 1, "17", "1"},
    };
    // Set once, since the rows change only the day counts. No name-day database is loaded here,
    // and the labels do not need one.
    LastGreatDay.name.assign("Beltane");
    LastGreatDay.description.assign("ohe\xF2");
    NextGreatDay.name.assign("Litha");
    NextGreatDay.description.assign("slnovrat");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LastGreatDay.days = row.lastDays;
        NextGreatDay.days = row.nextDays;
        const SummaryView view = BuildMainSummary();
        EXPECT_EQ(view.lastName, "Beltane");
        EXPECT_EQ(view.lastDescription, "ohe\xF2");
        EXPECT_EQ(view.lastDays, row.lastShown);
        EXPECT_EQ(view.nextName, "Litha");
        EXPECT_EQ(view.nextDescription, "slnovrat");
        EXPECT_EQ(view.nextDays, row.nextShown);
    }
}

TEST_F(SummaryTest, NothingLoadedOrNoDayYetReadsNoEntry)
{
    struct Row {
        const char* name;
        bool loaded;
        int dayOfYear;
        const char* title;
    };
    const Row rows[] = {
        {"database never loaded", false, kToday, ""},
        {"today never computed", true, 0, "Sk"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears what the previous row or its summary left behind, such as a loaded database or
        // the stored main title.
        ResetEngineState();
        // The loaded database holds "Peter" but lists no day for it, so the name would surface
        // only if day 0 were looked up like a real day.
        if (row.loaded)
            UseDatabase({{"Sk", 1, {}, "Peter"}});
        Settings.ShowLanguage[0] = 1;
        TodayInfo.dayOfYear = row.dayOfYear;

        const SummaryView view = BuildMainSummary();

        // Empty and not "- nikto -": that text is for a day that was looked up and has nobody.
        EXPECT_EQ(view.names, "");
        EXPECT_EQ(view.calendarTitle, row.title);
        // Looks for the name alone, so the test does not fix what a line says when there is no
        // entry.
        for (const std::string& line : LanguageLines(view))
            EXPECT_EQ(line.find("Peter"), std::string::npos) << line;
    }
}

TEST_F(SummaryTest, MainSummaryShowsWhatItBuilt)
{
    UseDatabase({{"Sk", 1, {{kToday, "Peter"}}}});
    TodayInfo.dayOfYear = kToday;
    RecordingDisplay display;

    MainSummary();

    // Exactly one view must reach the display. ASSERT stops here otherwise, before summaries[0] is
    // read.
    ASSERT_EQ(display.summaries.size(), 1u);
    EXPECT_EQ(display.summaries[0].names, "Peter");
    // Building again from unchanged tables gives the same report, so it can serve as the expected
    // value.
    EXPECT_EQ(display.summaries[0].report, BuildMainSummary().report);
}

TEST_F(SummaryTest, ASummaryOfGivenTablesLeavesTheEngineTablesAlone)
{
    // Tables of its own, with the engine's tables empty: the summary reads only what it is given.
    SettingsRecord settings;
    // The engine's own flags stay at zero, so the "Sk: Peter" line below can only come from this
    // record.
    settings.ShowLanguage[0] = 1;
    const NameDayDatabase db = NameDayDatabase::Parse(NameDayImage({{"Sk", 1, {{kToday, "Peter"}}}}).bytes());
    TodayRecord today;
    today.dayOfYear = kToday;
    PeopleDatabase people;
    people.Persons[0] = MakePerson("Eva", "Nov\xE1");
    people.Persons[0].Events[0] = MakeEvent(10, 3, "Narodeniny"); // 10 April, day 100
    people.PersonCount = 1;
    GreatDayResult last, next;
    last.name.assign("Ostara");
    last.days = 11;
    next.days = kNoGreatDay;

    // `last` and `next` have the same type, so swapping them would still compile. Their differing
    // day counts, 11 and none, would make the checks below fail.
    const SummaryView view = BuildMainSummary({settings, db, today, people, last, next});

    EXPECT_EQ(view.names, "Peter");
    EXPECT_EQ(view.calendarTitle, "Sk");
    EXPECT_EQ(view.report.at(5).text, "Sk: Peter");
    // A find result of 0 means that the text begins with this phrase. The event name that follows
    // is left out of the check.
    EXPECT_EQ(view.report.back().text.find(" m\xE1 dnes sviatok"), 0U);
    EXPECT_EQ(view.lastName, "Ostara");
    EXPECT_EQ(view.lastDays, "11");
    EXPECT_EQ(view.nextDays, "??");
    EXPECT_EQ(mainCalendarTitle.str(), "") << "only the driver keeps the main calendar's title";
    EXPECT_EQ(NameDayDb.calendarCount(), 0);
}

} // namespace
} // namespace kelmorra::test
