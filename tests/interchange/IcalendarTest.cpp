// SPDX-License-Identifier: GPL-3.0-or-later
// The people's events as an iCalendar file, read back with libical.
#include "TestSupport.h"

#include "engine/namedaydb.h"
#include "engine/text.h"
#include "interchange/icalendar.h"

#include <libical/ical.h>

#include <map>
#include <memory>

namespace kelmorra::test {
namespace {

using interchange::CalendarExport;
using interchange::PeopleCalendar;

// One VEVENT as libical reads it.
struct ReadEvent {
    std::string uid;
    std::string summary;
    int year = 0, month = 0, day = 0;
    bool allDay = false;
    bool yearly = false;    // RRULE:FREQ=YEARLY and nothing else
    int alarmDays = 0;      // days before the start; 0 without an alarm
    std::vector<int> years; // the years of the first three occurrences
};

// Returns the events in the order of the file. Text that libical cannot read is recorded as a
// failure and gives an empty list, so a caller should assert the size before it indexes.
std::vector<ReadEvent> ReadBack(const std::string& text)
{
    std::vector<ReadEvent> events;
    icalcomponent* calendar = icalparser_parse_string(text.c_str());
    if (!calendar) {
        ADD_FAILURE() << "libical does not read the calendar";
        return events;
    }
    EXPECT_EQ(icalcomponent_isa(calendar), ICAL_VCALENDAR_COMPONENT);
    // A parse that returns a component is not proof enough: libical keeps going past a bad line
    // and marks it inside the component, and this counts those marks.
    EXPECT_EQ(icalcomponent_count_errors(calendar), 0);
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        ReadEvent read;
        read.uid = icalcomponent_get_uid(event);
        read.summary = icalcomponent_get_summary(event);
        const icaltimetype start = icalcomponent_get_dtstart(event);
        read.year = start.year, read.month = start.month, read.day = start.day;
        // is_date is set for a date without a time of day, which is how an all-day event starts.
        read.allDay = start.is_date == 1;
        if (icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
            // libical fills the first place of an unused BY list with ICAL_RECURRENCE_ARRAY_MAX. A
            // rule that names its month or its day of the month is therefore not counted as
            // plainly yearly.
            read.yearly = recurrence.freq == ICAL_YEARLY_RECURRENCE && recurrence.interval == 1 &&
                          recurrence.by_month[0] == ICAL_RECURRENCE_ARRAY_MAX &&
                          recurrence.by_month_day[0] == ICAL_RECURRENCE_ARRAY_MAX;
            // The iterator begins with the start itself when the rule allows it, so a start in
            // 1985 gives 1985, 1986 and 1987. A rule that ends sooner gives a null time and a
            // shorter list.
            icalrecur_iterator* it = icalrecur_iterator_new(recurrence, start);
            for (int i = 0; i < 3 && it; ++i) {
                const icaltimetype next = icalrecur_iterator_next(it);
                if (icaltime_is_null_time(next))
                    break;
                read.years.push_back(next.year);
            }
            icalrecur_iterator_free(it);
        }
        if (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT)) {
            const icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
            const icaltriggertype value = icalproperty_get_trigger(trigger);
            // A trigger before the start is a negative duration in seconds: seven days before is
            // -604800, which negated and divided by 86400 gives 7.
            read.alarmDays = -icaldurationtype_as_int(value.duration) / 86400;
            EXPECT_EQ(icalproperty_get_action(icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY)),
                      ICAL_ACTION_DISPLAY);
        }
        events.push_back(read);
    }
    // Freeing the calendar also frees its events and their texts. The UID and the summary were
    // copied into strings above, so the returned list does not depend on it.
    icalcomponent_free(calendar);
    return events;
}

// The month counts from 0, so 3 is April, and year 0 stands for an unknown year. The warning is an
// index and not a number of days: the expectations below pair 6 with 7 days, 3 with 4 and 8 with
// 31.
PersonEvent Dated(unsigned day, unsigned month0, unsigned year, std::string_view label, std::uint8_t warnIndex,
                  std::uint8_t enabled = 1)
{
    PersonEvent event = MakeEvent(day, month0, label, enabled, warnIndex);
    event.Year = static_cast<std::uint16_t>(year);
    return event;
}

// Two people: Ján's events test the dates that go in or stay out, Janko's the 29 Februaries.
std::unique_ptr<PeopleDatabase> Sample()
{
    // Of Ján's six events only the first two reach the calendar; all six of Janko's do. A test
    // that exports this sample unchanged therefore sees eight events, Ján's first.
    auto db = std::make_unique<PeopleDatabase>();
    db->PersonCount = 2;
    PersonRecord& jan = db->Persons[0];
    jan = MakePerson("J\xE1n", "Nov\xE1k");
    jan.Events[0] = Dated(15, 3, 1985, "Narodeniny", 6);
    jan.Events[1] = Dated(24, 5, 0, "Meniny", 3);           // year unknown: this year
    jan.Events[2] = Dated(31, 3, 1990, "V\xFDro\xE8ie", 6); // 31 April
    jan.Events[3] = Dated(1, 0, 1990, "Vypnut\xE9", 6, 0);  // disabled
    jan.Events[4] = Dated(1, 12, 1990, "Mesiac 13", 6);     // a month outside the year
    jan.Events[5] = Dated(0, 255, 0, "Meniny", 3);          // a name day never looked up
    PersonRecord& janko = db->Persons[1];
    janko = MakePerson("Jozef", "Mal\xFD");
    janko.Nickname.assign("Janko");
    // With this flag set the summaries carry "Janko" in place of the first name and surname.
    janko.ShowNickname = 1;
    // An index of 255 is expected to give an alarm 10 days ahead.
    janko.Events[0] = Dated(29, 1, 0, "Narodeniny", 255);
    janko.Events[1] = Dated(29, 1, 1985, "Meniny", 8);
    // 1900 is divisible by 100 but not by 400, so it has no 29 February. The start goes back to
    // 1896, and the next occurrence after it is 1904.
    janko.Events[2] = Dated(29, 1, 1900, "Storo\xE8ie", 7);
    janko.Events[3] = Dated(29, 1, 2000, "Milen\xE9", 0);
    // The literal is split because a hexadecimal escape takes every hex digit after it: the "c"
    // that follows would otherwise become part of \xFA.
    janko.Events[4] = Dated(12, 5, 6010,
                            "Bud\xFA"
                            "cnos\x9D",
                            6); // a year calendars do not take
    // Year 3 has no 29 February before it; the label's control characters are no calendar text.
    janko.Events[5] = Dated(29, 1, 3,
                            "Prv\xFD\x01"
                            "d\xE8\x1F\tx\x7F",
                            0);
    return db;
}

using IcalendarExport = EngineTest;

TEST_F(IcalendarExport, EveryEnabledEventWithARealDateIsAYearlyAllDayEvent)
{
    const std::unique_ptr<PeopleDatabase> db = Sample();
    const std::string text = PeopleCalendar(*db, {2026});
    // The cast matters where char is signed: the bytes of UTF-8 letters would be negative there
    // and would pass for control characters. Tab, CR and LF are the only ones allowed.
    for (const char c : text)
        EXPECT_FALSE((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F)
            << "control character " << int{c};
    const std::vector<ReadEvent> events = ReadBack(text);
    struct Expected {
        const char* summary;
        int year, month, day, alarmDays;
        std::vector<int> years;
    };
    // The rows follow the order of the records and of the events within them, with nothing in
    // place of the events left out. In the last row each of the characters 0x01, 0x1F and 0x7F has
    // become a space, while the tab is kept.
    const Expected expected[] = {
        {"Narodeniny: Ján Novák", 1985, 4, 15, 7, {1985, 1986, 1987}},
        {"Meniny: Ján Novák", 2026, 6, 24, 4, {2026, 2027, 2028}},
        // 29 February: the start moves to a leap year, and the rule skips the common years.
        {"Narodeniny: Janko", 2024, 2, 29, 10, {2024, 2028, 2032}},
        {"Meniny: Janko", 1984, 2, 29, 31, {1984, 1988, 1992}},
        {"Storočie: Janko", 1896, 2, 29, 14, {1896, 1904, 1908}},
        {"Milené: Janko", 2000, 2, 29, 1, {2000, 2004, 2008}},
        {"Budúcnosť: Janko", 2026, 6, 12, 7, {2026, 2027, 2028}},
        {"Prvý dč \tx : Janko", 4, 2, 29, 1, {4, 8, 12}},
    };
    // The loop indexes both lists with the same number, so a different size must stop the test
    // here.
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(expected[i].summary);
        EXPECT_EQ(events[i].summary, expected[i].summary);
        EXPECT_EQ(events[i].year, expected[i].year);
        EXPECT_EQ(events[i].month, expected[i].month);
        EXPECT_EQ(events[i].day, expected[i].day);
        EXPECT_TRUE(events[i].allDay);
        EXPECT_TRUE(events[i].yearly);
        EXPECT_EQ(events[i].alarmDays, expected[i].alarmDays);
        EXPECT_EQ(events[i].years, expected[i].years);
    }
}

TEST_F(IcalendarExport, UidsStayTheSameAndDifferBetweenEvents)
{
    std::unique_ptr<PeopleDatabase> db = Sample();
    db->PersonCount = 3;
    // The copy has the same names and event numbers as the first record, so the exporter needs
    // something more to tell their UIDs apart. Its two events bring the total from eight to ten.
    db->Persons[2] = db->Persons[0]; // a second Ján Novák
    const std::vector<ReadEvent> first = ReadBack(PeopleCalendar(*db, {2026}));
    // Another current year moves the start of the events without a usable year, but must leave
    // their UIDs alone.
    const std::vector<ReadEvent> again = ReadBack(PeopleCalendar(*db, {2027}));
    ASSERT_EQ(first.size(), 10u);
    ASSERT_EQ(again.size(), first.size());
    std::vector<std::string> uids;
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].uid, again[i].uid);
        uids.push_back(first[i].uid);
    }
    // std::unique compares only neighbours, so equal UIDs have to be brought together first;
    // getting the end back then means that no two were equal.
    std::sort(uids.begin(), uids.end());
    EXPECT_EQ(std::unique(uids.begin(), uids.end()), uids.end()) << "every UID once";
    EXPECT_EQ(first[0].uid, interchange::EventUid(db->Persons[0], 1));

    // The UID follows the names and the event number, not the record's place or its dates.
    db->Persons[0].Events[0].Day = 16;
    // After the swap Janko's six events take places 0 to 5 and Ján's begin at 6. That is why
    // moved[6] is compared with first[0], and moved[0] with first[2].
    std::swap(db->Persons[0], db->Persons[1]);
    const std::vector<ReadEvent> moved = ReadBack(PeopleCalendar(*db, {2026}));
    ASSERT_EQ(moved.size(), 10u);
    EXPECT_EQ(moved[6].uid, first[0].uid);
    EXPECT_EQ(moved[0].uid, first[2].uid);
    db->Persons[1].Surname.assign("Nov\xE1kov\xE1");
    EXPECT_NE(interchange::EventUid(db->Persons[1], 1), first[0].uid);
}

TEST_F(IcalendarExport, NameDaysOfTheMainCalendarJoinTheTablesOfItsTitle)
{
    const NameDayDatabase names =
        NameDayDatabase::Parse(NameDayImage({CalendarFixture("\xC8"
                                                             "esk\xFD",
                                                             1, {{180, "Petr"}}),
                                             CalendarFixture("Slovensk\xFD", 1, {{180, "Peter"}, {365, "Silvester"}}),
                                             CalendarFixture("Slovensk\xFD", 0, {{180, "Pavol"}, {2, "Karina"}})})
                                   .bytes());
    PeopleDatabase empty;
    CalendarExport options{2026};
    options.nameDays = &names;
    // The index counts from 0, so 1 selects the first table titled Slovenský. The third table
    // shares its title and joins it, while the Czech one stays out.
    options.nameDayCalendar = 1;
    const std::vector<ReadEvent> events = ReadBack(PeopleCalendar(empty, options));
    // Four names make three events because Peter and Pavol share day 180. The events come in the
    // order of the days, and on a shared day the name from the selected table stands first.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].summary, "Meniny: Karina");
    // Month and day are joined into one number, so 102 is 2 January and 629 is 29 June.
    EXPECT_EQ(events[0].month * 100 + events[0].day, 102);
    EXPECT_EQ(events[1].summary, "Meniny: Peter, Pavol");
    EXPECT_EQ(events[1].month * 100 + events[1].day, 629);
    EXPECT_EQ(events[2].summary, "Meniny: Silvester");
    for (const ReadEvent& event : events) {
        EXPECT_EQ(event.year, 2026);
        EXPECT_TRUE(event.yearly);
        EXPECT_EQ(event.alarmDays, 0) << "name days come without an alarm";
    }
    EXPECT_NE(events[0].uid, events[1].uid);
}

TEST_F(IcalendarExport, NoEventStartsBeforeYearOne)
{
    // A database whose day 60 is 29 February, as a file may have it.
    ByteImage image = NameDayImage({CalendarFixture("Slovensk\xFD", 1, {{60, "Prestupn\xFD"}})});
    // Each day takes four bytes, the day of the month first and the month, counted from 1, second.
    // Day 60 is at index 59, so its entry begins 236 bytes into the table.
    image.u8(ndata::kDayDates + 4 * 59, 29).u8(ndata::kDayDates + 4 * 59 + 1, 2);
    const NameDayDatabase names = NameDayDatabase::Parse(image.bytes());
    const std::unique_ptr<PeopleDatabase> db = Sample();
    // Years 1 to 3 have no leap year at or before them, so a 29 February must move forward to year
    // 4. Year 4 keeps it and year 5 goes back to 4, while an ordinary date starts in the given
    // year.
    for (const int thisYear : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(thisYear);
        CalendarExport options{thisYear};
        options.nameDays = &names;
        const std::string text = PeopleCalendar(*db, options);
        EXPECT_EQ(text.find("DATE:0000"), std::string::npos);
        std::map<std::string, int> years;
        for (const ReadEvent& event : ReadBack(text))
            years[event.summary] = event.year;
        // A summary missing from the map would be read as year 0, so an event that was not written
        // fails here too.
        EXPECT_EQ(years["Meniny: Prestupný"], 4);
        EXPECT_EQ(years["Narodeniny: Janko"], 4) << "29 February of an unknown year";
        EXPECT_EQ(years["Meniny: Ján Novák"], thisYear);
    }
}

TEST_F(IcalendarExport, LongAndSpecialTextsAreFoldedAndEscapedAndReadBackWhole)
{
    auto db = std::make_unique<PeopleDatabase>();
    db->PersonCount = 1;
    db->Persons[0] = MakePerson("\xD8"
                                "ehor-\x8Ailhav\xFD-\x8Eiak",
                                "\xC8"
                                "iernohorsk\xFD-Pod\xBEiarsky-X");
    // The semicolon, the comma and the backslash have to be escaped in iCalendar text; the
    // quotation marks do not. The label holds a single backslash, doubled only for C++.
    const std::string label = "V\xFDro\xE8ie; svadba, \\prv\xE1 \"noc\"";
    db->Persons[0].Events[2] = Dated(1, 6, 2001, label, 6);
    const std::string text = PeopleCalendar(*db, {2026});

    std::size_t start = 0;
    bool folded = false;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        const std::string line = text.substr(start, end - start);
        // The limit counts bytes without the line ending, so a letter of two bytes in UTF-8 counts
        // twice.
        EXPECT_LE(line.size(), 75u) << line;
        // Lines are split at CR LF, so a newline standing alone would remain inside a line and is
        // caught here.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        // A line that begins with a space continues the one before it. At least one is needed, or
        // the text was too short to test folding.
        folded = folded || line.front() == ' ';
        start = end + 2;
    }
    EXPECT_TRUE(folded);
    const std::vector<ReadEvent> events = ReadBack(text);
    ASSERT_EQ(events.size(), 1u);
    // The record's texts are in CP1250 and the calendar is in UTF-8, so the expected summary is
    // converted as a whole. Equality also shows that folding lost no part of a letter.
    EXPECT_EQ(events[0].summary, Utf8FromCp1250(label + ": " + PersonDisplayName(db->Persons[0])));
}

} // namespace
} // namespace kelmorra::test
