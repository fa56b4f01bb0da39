// SPDX-License-Identifier: GPL-3.0-or-later
// Reminders of the people's events inside their warning windows.
#include "TestSupport.h"

#include "engine/people.h"
#include "engine/reminders.h"
#include "engine/summary.h"
#include "engine/today.h"

namespace kelmorra::test {
namespace {

// 31 + 28 + 2 = 61, counted without a leap day. 29 February is then 31 + 29 = 60, the same number
// as 1 March.
constexpr int k2March = 61;
const ReportLine kTextStyle{"", false, {0, 0, 0}, 10, false};

std::string Today(std::string_view label)
{
    return std::string(" m\xE1 dnes sviatok \"") + std::string(label) + "\" !";
}

std::string Ahead(std::string_view label, int days, int day, int month)
{
    // The month here is the printed one, counted from 1, while events store it from 0: an event
    // with month 2 is announced with 3, as in (5.3). The word "dni" stays the same for one day.
    return std::string(" bude ma\x9D sviatok \"") + std::string(label) + "\" u\x9E o " + std::to_string(days) +
           " dni.  (" + std::to_string(day) + "." + std::to_string(month) + ")";
}

// The reminder section after a report that ended in the text style.
std::vector<ReportLine> Reminders()
{
    // The section's empty first line is expected to have the style of the line before it, so the
    // report starts with one line to take it from.
    std::vector<ReportLine> report = {kTextStyle};
    AppendEventReminders(report, PeopleDb, TodayInfo.dayOfYear);
    // Removes that starting line again, so index 0 is the first line the reminders added.
    report.erase(report.begin());
    return report;
}

class RemindersTest : public EngineTest {};

struct ReminderRow {
    const char* name;
    int today;
    std::vector<PersonEvent> events; // of one person, events 1, 2, ...
    std::vector<std::string> messages;
    // GoogleTest calls this to describe a parameter, so a failing case shows its name and not a
    // dump of its fields.
    friend void PrintTo(const ReminderRow& row, std::ostream* os) { *os << row.name; }
};

class ReminderCases : public EngineTest, public ::testing::WithParamInterface<ReminderRow> {};

// A row is decided by the difference in day numbers. 9 March is 68 and 68 - 61 = 7, just inside
// the seven days of index 6. On 30 December, day 364, an event on 2 January counts as day 2 and so
// as past. Month 12 is left out although counting on would give day 370, ten days after day 360
// and inside the default window.
TEST_P(ReminderCases, AnnouncesEventsInsideTheirWindow)
{
    const ReminderRow& row = GetParam();
    TodayInfo.dayOfYear = row.today;
    PeopleDb.PersonCount = 1;
    PeopleDb.Persons[0] = MakePerson("J\xE1n", "Nov\xE1k");
    for (std::size_t k = 0; k < row.events.size(); ++k)
        PeopleDb.Persons[0].Events[k] = row.events[k];

    const std::vector<ReportLine> lines = Reminders();

    // One empty line, then a name line and a message line for each announcement, so two messages
    // make five lines. This must stop the test on a mismatch, since the loop below indexes by it.
    ASSERT_EQ(lines.size(), 1 + 2 * row.messages.size());
    EXPECT_EQ(lines[0], kTextStyle);
    for (std::size_t i = 0; i < row.messages.size(); ++i) {
        // The name line is repeated for every event announced, also when both belong to the same
        // person.
        EXPECT_EQ(lines[1 + 2 * i], (ReportLine{"J\xE1n Nov\xE1k", false, {255, 0, 0}, 12, true}));
        EXPECT_EQ(lines[2 + 2 * i], (ReportLine{row.messages[i], false, {0, 0, 0}, 10, false}));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ReminderCases,
    ::testing::Values(
        ReminderRow{"an event today with a window of 1 day", k2March, {MakeEvent(2, 2, "Narodeniny", 1, 0)},
                    {" m\xE1 dnes sviatok \"Narodeniny\" !"}},
        ReminderRow{"an event 3 days ahead inside a window of 3", k2March, {MakeEvent(5, 2, "Meniny", 1, 2)},
                    {" bude ma\x9D sviatok \"Meniny\" u\x9E o 3 dni.  (5.3)"}},
        ReminderRow{"one day ahead says dni too", k2March, {MakeEvent(3, 2, "Svadba", 1, 0)},
                    {Ahead("Svadba", 1, 3, 3)}},
        ReminderRow{"a week ahead with tyzden is announced", k2March, {MakeEvent(9, 2, "Meniny", 1, 6)},
                    {Ahead("Meniny", 7, 9, 3)}},
        ReminderRow{"eight days ahead with tyzden is not", k2March, {MakeEvent(10, 2, "Meniny", 1, 6)}, {}},
        ReminderRow{"no choice of window gives 10 days", k2March,
                    {MakeEvent(12, 2, "Meniny", 1, 255), MakeEvent(13, 2, "Narodeniny", 1, 255)},
                    {Ahead("Meniny", 10, 12, 3)}},
        ReminderRow{"a disabled event today is not announced", k2March, {MakeEvent(2, 2, "Narodeniny", 0, 8)}, {}},
        ReminderRow{"any non-zero flag enables", k2March, {MakeEvent(2, 2, "Narodeniny", 2, 0)}, {Today("Narodeniny")}},
        ReminderRow{"an event passed by one day is not announced", k2March, {MakeEvent(1, 2, "Narodeniny", 1, 8)}, {}},
        ReminderRow{"the year end is not crossed", DayOfYear(30, 12), {MakeEvent(2, 0, "Narodeniny", 1, 8)}, {}},
        ReminderRow{"from 1 January an event of 2 January is one day ahead", 1, {MakeEvent(2, 0, "Narodeniny", 1, 0)},
                    {Ahead("Narodeniny", 1, 2, 1)}},
        ReminderRow{"29 February is today on 1 March", DayOfYear(1, 3), {MakeEvent(29, 1, "Narodeniny", 1, 0)},
                    {Today("Narodeniny")}},
        ReminderRow{"two events of one person give two name lines", k2March,
                    {MakeEvent(4, 2, "Narodeniny", 1, 3), MakeEvent(2, 2, "Meniny", 1, 0)},
                    {Ahead("Narodeniny", 2, 4, 3), Today("Meniny")}},
        ReminderRow{"a name day never looked up is left out", DayOfYear(31, 12), {MakeEvent(0, 255, "Meniny", 1, 255)},
                    {}},
        ReminderRow{"a month after December is left out", DayOfYear(26, 12), {MakeEvent(5, 12, "Meniny", 1, 255)}, {}},
        ReminderRow{"the sixth event is reminded too", k2March,
                    {MakeEvent(1, 0, "a", 0), MakeEvent(1, 0, "b", 0), MakeEvent(1, 0, "c", 0),
                     MakeEvent(1, 0, "d", 0), MakeEvent(1, 0, "e", 0), MakeEvent(2, 2, "Jubileum", 1, 0)},
                    {Today("Jubileum")}}),
    RowName{});
// clang-format on

TEST_F(RemindersTest, AnEventIsAnnouncedOnTheLastDayOfItsWindowAndNotTheDayAfter)
{
    struct Row {
        const char* name;
        std::uint8_t warnIndex;
        int days;
    };
    // The index is not the number of days: 0 to 6 give one day more than the index, 7 gives 14, 8
    // gives 31, and anything above falls back to 10.
    const Row rows[] = {
        {"1 den", 0, 1},   {"2 dni", 1, 2},    {"3 dni", 2, 3},        {"4 dni", 3, 4},
        {"5 dni", 4, 5},   {"6 dni", 5, 6},    {"tyzden", 6, 7},       {"2 tyzdne", 7, 14},
        {"mesiac", 8, 31}, {"index 9", 9, 10}, {"index 255", 255, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetEngineState();
        TodayInfo.dayOfYear = 1;
        PeopleDb.PersonCount = 1;
        PeopleDb.Persons[0] = MakePerson("J\xE1n", "Nov\xE1k");
        // For the 31-day window this is day 32 of January. It is not a real date, but the day
        // number is simply 32, and the message is expected to print (32.1).
        const int day = 1 + row.days; // in January, one day per day number
        PeopleDb.Persons[0].Events[0] = MakeEvent(static_cast<unsigned>(day), 0, "a", 1, row.warnIndex);
        // One day outside the same window. If it were announced, the section would grow from three
        // lines to five.
        PeopleDb.Persons[0].Events[1] = MakeEvent(static_cast<unsigned>(day + 1), 0, "b", 1, row.warnIndex);

        const std::vector<ReportLine> lines = Reminders();

        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[2].text, Ahead("a", row.days, day, 1));
    }
}

TEST_F(RemindersTest, WithNoRecordsTheSectionIsOneEmptyLine)
{
    PeopleDb.Persons[0] = MakePerson("J\xE1n", "Nov\xE1k");
    // This event would be due today, so the result below shows that records behind the person
    // count are not looked at.
    PeopleDb.Persons[0].Events[0] = MakeEvent(1, 0, "Narodeniny");
    TodayInfo.dayOfYear = 1;
    EXPECT_EQ(Reminders(), std::vector<ReportLine>{kTextStyle});
}

TEST_F(RemindersTest, RecordsComeInTheirOrderUnderTheirDisplayNames)
{
    TodayInfo.dayOfYear = k2March;
    PeopleDb.PersonCount = 2;
    PeopleDb.Persons[0] = MakePerson("J\xE1n", "Nov\xE1k");
    // 6 March is day 65, four days after 61, and index 4 allows five.
    PeopleDb.Persons[0].Events[0] = MakeEvent(6, 2, "Narodeniny", 1, 4);
    PeopleDb.Persons[1] = MakePerson("Eva", "Mal\xE1");
    PeopleDb.Persons[1].Nickname.assign("Evka");
    PeopleDb.Persons[1].ShowNickname = 1;
    // The event sits in the second place with the first left as it was, so the search may not stop
    // at an event that is not due.
    PeopleDb.Persons[1].Events[1] = MakeEvent(2, 2, "Meniny");

    std::vector<std::string> texts;
    for (const ReportLine& line : Reminders())
        texts.push_back(line.text);

    // The empty line comes once, ahead of the whole section, and not before each person.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"", "J\xE1n Nov\xE1k", Ahead("Narodeniny", 4, 6, 3), "Evka", Today("Meniny")}));
}

} // namespace
} // namespace kelmorra::test
