// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One input through one reader of the engine, then through everything that uses what it loaded:
// the summary with its reminders and the name search, on 1 January, 29 February and 31 December.
// The fuzz targets call these with arbitrary bytes; the engine tests call them with every file of
// tests/corpus/, so a crash once found stays fixed.
//
// The errors a damaged file is allowed to raise (InOutError, ConvertError) are caught here and
// checked; anything else escapes, and so does a broken promise of the engine (FuzzFailure). In a
// fuzz target either ends the run as a crash.
#include "engine/errors.h"
#include "engine/exchange.h"
#include "engine/files.h"
#include "engine/greatdays.h"
#include "engine/namedaydb.h"
#include "engine/namesearch.h"
#include "engine/people.h"
#include "engine/refresh.h"
#include "engine/reminders.h"
#include "engine/settings.h"
#include "engine/state.h"
#include "engine/summary.h"
#include "engine/text.h"
#include "engine/today.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelmorra::fuzz {

struct FuzzFailure : std::logic_error {
    using std::logic_error::logic_error;
};

inline void Require(bool ok, const char* what)
{
    if (!ok)
        throw FuzzFailure(what);
}

inline void Require(bool ok, const std::string& what)
{
    if (!ok)
        throw FuzzFailure(what);
}

// ---- Fixed tables for the parts that are not the one under test ----------------------------------

// Three calendars: "Slovenský" offered, a supplementary table of the same title, "Český" of kind 2.
// Names on the three test dates, "x" everywhere else.
inline const NameDayDatabase& FixtureNameDays()
{
    static const NameDayDatabase db = [] {
        NameDayDatabase d;
        d.head.calendarCount = 3;
        for (int j = 1, month = 1, day = 1; j <= int{kDaysInTable}; ++j) {
            d.head.dayDates[j - 1].day = static_cast<std::uint8_t>(day);
            d.head.dayDates[j - 1].month = static_cast<std::uint8_t>(month);
            if (++day > MonthLengths[static_cast<std::size_t>(month)]) {
                day = 1;
                ++month;
            }
        }
        const char* titles[] = {"Slovensk\xFD", "Slovensk\xFD", "\xC8\x65sk\xFD"};
        const std::uint16_t kinds[] = {1, 0, 2};
        d.nameTables.resize(4);
        for (std::size_t c = 0; c < 3; ++c) {
            d.head.titleSlots[c].assign(titles[c]);
            d.descriptors[c].setKind(kinds[c]);
            for (NameEntry& entry : d.nameTables[c])
                entry.assign(kNobody);
        }
        d.nameTables[0][0].assign("Peter");
        d.nameTables[1][0].assign("Pavol");
        d.nameTables[2][0].assign("Peter");
        d.nameTables[0][59].assign("Ro\x9E\x61n"); // "Rožan"
        d.nameTables[0][364].assign("Silvester");
        d.nameTables[2][364].assign("");
        return d;
    }();
    return db;
}

inline PersonEvent Event(int day, int month0, const char* label, int warnIndex)
{
    PersonEvent event;
    event.Day = static_cast<std::uint8_t>(day);
    event.Month = static_cast<std::uint8_t>(month0);
    event.Year = 1980;
    event.Label.assign(label);
    event.Enabled = 1;
    event.WarnIndex = static_cast<std::uint8_t>(warnIndex);
    return event;
}

// Three records with events on and just before the test dates, one shown by its nickname.
inline const PeopleDatabase& FixturePeople()
{
    static const std::unique_ptr<PeopleDatabase> db = [] {
        auto d = std::make_unique<PeopleDatabase>();
        d->GroupCount = 2;
        d->Groups.names[0].assign(kUnassignedGroupName);
        d->Groups.names[1].assign("Rodina");
        d->PersonCount = 3;
        PersonRecord& peter = d->Persons[0];
        peter.FirstName.assign("Peter");
        peter.Surname.assign("Nov\xE1k");
        peter.Nickname.assign("Peto");
        peter.GroupNo = 2;
        peter.Events[0] = Event(1, 0, "Narodeniny", 0);
        peter.Events[1] = Event(29, 1, "Meniny", 6);
        PersonRecord& eva = d->Persons[1];
        eva.FirstName.assign("Eva");
        eva.Surname.assign("Mal\xE1");
        eva.Nickname.assign("Evka");
        eva.ShowNickname = 1;
        eva.Events[0] = Event(31, 11, "Narodeniny", 8);
        eva.Events[1] = Event(0, 255, "Meniny", 255);
        eva.Events[2] = Event(25, 1, "Svadba", 255);
        PersonRecord& nobody = d->Persons[2];
        nobody.Events[5] = Event(1, 2, "", 3);
        return d;
    }();
    return *db;
}

// ---- What every reader's result goes through -------------------------------------------------------

struct TestDate {
    int year, month, day;
};
inline constexpr TestDate kTestDates[] = {{2023, 1, 1}, {2024, 2, 29}, {2023, 12, 31}};

// TodayInfo as RefreshToday fills it for `date`, without reading any file.
inline void SetToday(const TestDate& date)
{
    TodayInfo.day = static_cast<std::uint16_t>(date.day);
    TodayInfo.year = static_cast<std::uint16_t>(date.year);
    TodayInfo.dayOfYear = DayOfYear(static_cast<unsigned>(date.day), static_cast<unsigned>(date.month));
    TodayInfo.isLeapYear = IsLeapYear(date.year) ? 1 : 0;
    TodayInfo.monthName.assign(MonthNames[static_cast<std::size_t>(date.month)]);
}

inline bool IsNameLine(const ReportLine& line) { return !line.boxDefault && line.bold && line.heightPx == 12; }

inline void Summarize()
{
    const SummaryView view = BuildMainSummary();
    const std::vector<ReportLine>& report = view.report;
    Require(report.size() >= 6, "the report lacks its head or its reminder section");
    Require(report[0].text == "Dnes je " + std::to_string(TodayInfo.dayOfYear) + " den v roku",
            "the report's first line does not give today's day number");
    Require(mainCalendarTitle.size() <= NameEntry::Width, "the main calendar's title is longer than a title");

    std::size_t announced = 0;
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (!IsNameLine(report[i]))
            continue;
        ++announced;
        Require(i + 1 < report.size() && !IsNameLine(report[i + 1]), "a reminder's name has no message after it");
        const std::string& message = report[i + 1].text;
        Require(message.starts_with(" m\xE1 dnes sviatok \"") || message.starts_with(" bude ma\x9D sviatok \""),
                "a reminder's message is neither for today nor ahead");
    }
    Require(announced <= std::size_t{PeopleDb.PersonCount} * kEventsPerPerson,
            "more reminders than the records have events");
}

inline void SearchNames(std::string_view name)
{
    const NameDayDatabase& db = NameDayDb;
    const std::vector<NameDayHit> hits = FindNameDayHits(NameDayDb, name);
    Require(hits.size() <= std::size_t(db.calendarCount()) * kDaysInTable, "more hits than the tables have days");
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const NameDayHit& hit = hits[i];
        Require(hit.DayNo >= 1 && hit.DayNo <= kDaysInTable, "a hit outside the year");
        Require(hit.Calendar < db.calendarCount(), "a hit outside the calendars");
        Require(db.DayNames(hit.Calendar, hit.DayNo) == name, "a hit on an entry that is not the name");
        if (i < 51) // the lines the picker shows at most
            (void)NameDayHitLine(NameDayDb, hit);
    }
}

// How the summary's settings are chosen: as loaded (the settings are under test), every language
// ticked, or every language ticked and the main-calendar position walked over the cases that choose
// an offered calendar, the blank one and calendar 0 (the name-day database is under test).
enum class SettingsUse { AsLoaded, AllTicked, EveryPosition };

// The summary on each test date and the name search for the first records' first names.
inline void RunUses(SettingsUse use)
{
    if (use != SettingsUse::AsLoaded)
        std::memset(Settings.ShowLanguage, 1, sizeof Settings.ShowLanguage);
    const int offered = static_cast<int>(NameDayDb.OfferedCalendars().size());
    const std::int32_t positions[] = {-1, 0, 1, offered, offered + 1, 1000};
    for (const TestDate& date : kTestDates) {
        SetToday(date);
        if (use == SettingsUse::EveryPosition) {
            for (const std::int32_t position : positions) {
                Settings.MainCalendar = position;
                Summarize();
            }
        } else {
            Summarize();
        }
    }
    const std::size_t persons = std::min<std::size_t>(PeopleDb.PersonCount, 3);
    for (std::size_t n = 0; n < persons; ++n)
        SearchNames(PeopleDb.Persons[n].FirstName.view());
}

inline void RequireClamped(const PeopleDatabase& db)
{
    Require(db.GroupCount <= kMaxGroups, "a group count above the table");
    bool clamped = true;
    for (const GroupName& name : db.Groups.names)
        clamped = clamped && name.length <= GroupName::Width;
    for (std::size_t n = 0; n < db.PersonCount; ++n) {
        const PersonRecord& record = db.Persons[n];
        clamped =
            clamped && record.FirstName.length <= 15 && record.Surname.length <= 20 && record.Nickname.length <= 15;
        for (const PersonEvent& event : record.Events)
            clamped = clamped && event.Label.length <= 30;
    }
    Require(clamped, "a length byte above its field's width");
}

// ---- The readers ------------------------------------------------------------------------------------

// ndata.dat: the image is parsed as LoadNameDayDb parses the file. A file too short for its count
// is refused with "Read beyond end of file" and the database stays as it was; one long enough is
// held exactly as stored.
inline void RunNameDayDb(std::string_view bytes)
{
    ResetEngineState();
    PeopleDb = FixturePeople();
    const std::size_t count = bytes.empty() ? 0 : static_cast<std::uint8_t>(bytes[0]);
    const std::size_t needed = sizeof(NameDayHead) + count * sizeof(NameTable) + kMaxCalendars * kDescriptorSize;
    try {
        NameDayDb = NameDayDatabase::Parse(bytes);
        Require(bytes.size() >= needed, "a file shorter than its count was accepted");
        Require(NameDayDb.nameTables.size() == count + 1, "not one name table per calendar and the blank one");
        for (const NameEntry& entry : NameDayDb.nameTables[count])
            Require(entry.empty(), "the blank calendar has a name");
        Require(NameDayDb.Serialize() == bytes.substr(0, needed), "the database is not held as stored");
    } catch (const InOutError& e) {
        Require(e.code() == InOutError::ReadBeyondEnd, std::string("unexpected error: ") + e.what());
        Require(bytes.size() < needed, "a file long enough for its count was refused");
        Require(NameDayDb.nameTables.empty(), "a refused file changed the database");
    }
    RunUses(SettingsUse::EveryPosition);
    SearchNames("");
    for (const TestDate& date : kTestDates) {
        SetToday(date);
        SearchNames(NameDayDb.DayNames(MainCalendarIndex(), TodayInfo.dayOfYear));
    }
}

// nastav.dat, read by LoadSettings from the current folder, which also loads the people file the
// settings name. The folder holds a valid osobne.dat beside it. A "/" in the people file's name
// is written as "_" so that a run never reads outside the folder.
inline void RunSettings(std::string_view bytes)
{
    ResetEngineState();
    std::string file(bytes);
    constexpr std::size_t nameAt = offsetof(SettingsRecord, PeopleFile);
    for (std::size_t i = nameAt; i < file.size() && i < nameAt + sizeof(PStr<32>); ++i)
        if (file[i] == '/')
            file[i] = '_';
    {
        std::FILE* out = std::fopen(kSettingsFileName, "wb");
        Require(out != nullptr, "cannot write nastav.dat in the current folder");
        const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
        Require(std::fclose(out) == 0 && written, "cannot write nastav.dat in the current folder");
        const std::string people = SerializePeople(FixturePeople());
        out = std::fopen("osobne.dat", "wb");
        Require(out != nullptr && std::fwrite(people.data(), 1, people.size(), out) == people.size() &&
                    std::fclose(out) == 0,
                "cannot write osobne.dat in the current folder");
    }

    bool loaded = false;
    try {
        LoadSettings();
        loaded = true;
    } catch (const InOutError& e) {
        if (file.size() < sizeof(SettingsRecord))
            Require(e.code() == InOutError::ReadBeyondEnd, std::string("a short nastav.dat raised: ") + e.what());
    }
    const std::size_t front = std::min(file.size(), sizeof(SettingsRecord));
    Require(std::memcmp(&Settings, file.data(), front) == 0, "the settings record is not the file's bytes");
    if (file.size() < sizeof(SettingsRecord))
        Require(PeopleDb.PersonCount == 0 && PeopleDb.GroupCount == 0 && PeopleDb.Groups.names[0].empty(),
                "a short nastav.dat went on to load the people file");
    if (loaded) {
        Require(PeopleDb.Groups.names[0] == kUnassignedGroupName, "group 0 is not named after a load");
        RequireClamped(PeopleDb);
    }
    NameDayDb = FixtureNameDays();
    RunUses(SettingsUse::AsLoaded);
}

// A people file: loaded as LoadPeopleFile loads it (group 0 named as LoadSettings does after a
// load), then saved and loaded again, which must give the same database; a file cut short leaves
// what was read, and that too saves and reloads the same.
inline void RunPeople(std::string_view bytes)
{
    ResetEngineState();
    NameDayDb = FixtureNameDays();
    const std::size_t count = bytes.empty() ? 0 : static_cast<std::uint8_t>(bytes[0]);
    const std::size_t needed = kPeopleFileHeadSize + count * sizeof(PersonRecord);
    try {
        ParsePeople(bytes, PeopleDb);
        Require(bytes.size() >= needed, "a file shorter than its counts was accepted");
        NameUnassignedGroup(PeopleDb);
    } catch (const InOutError& e) {
        Require(e.code() == InOutError::ReadBeyondEnd, std::string("unexpected error: ") + e.what());
        Require(bytes.size() < needed, "a file long enough for its counts was refused");
    }
    RequireClamped(PeopleDb);

    const std::string image = SerializePeople(PeopleDb);
    Require(image.size() == kPeopleFileHeadSize + sizeof(PersonRecord) * PeopleDb.PersonCount,
            "the saved image is not 1058 + 284 bytes a record");
    auto reloaded = std::make_unique<PeopleDatabase>();
    ParsePeople(image, *reloaded);
    Require(std::memcmp(reloaded.get(), &PeopleDb, sizeof PeopleDb) == 0, "saving and reloading changed the database");
    RunUses(SettingsUse::AllTicked);
}

// A great-days file, searched around each test date. A field that does not convert raises the
// conversion error with its (at most two) characters; a search that ends gives festivals whose
// distance is their day number's distance from today.
inline void RunGreatDays(std::string_view text)
{
    ResetEngineState();
    NameDayDb = FixtureNameDays();
    PeopleDb = FixturePeople();
    for (const TestDate& date : kTestDates) {
        SetToday(date);
        const int today = TodayInfo.dayOfYear;
        try {
            const GreatDaySearch found = SearchGreatDays(text, today);
            const GreatDayResult& last = found.last;
            const GreatDayResult& next = found.next;
            if (last.days == kNoGreatDay)
                Require(last.name.empty() && last.description == kNoPastGreatDay && last.month == 0,
                        "no last great day, yet the record is not the empty one");
            else
                Require(last.days >= 0 && last.days == today - DayOfYear(last.day, last.month),
                        "the last great day's distance is not its date's");
            if (next.days == kNoGreatDay)
                Require(next.name.empty() && next.description.empty() && next.month == 0,
                        "no next great day, yet the record is not the empty one");
            else
                Require(next.days >= 1 && next.days == DayOfYear(next.day, next.month) - today,
                        "the next great day's distance is not its date's");
            for (const GreatDayResult* festival : {&last, &next}) {
                const bool placeholder = festival == &last && last.days == kNoGreatDay;
                Require(festival->name.view().find('-') == std::string_view::npos &&
                            (placeholder || festival->description.view().find('-') == std::string_view::npos),
                        "a \"-\" kept in a festival's name or description");
            }
            LastGreatDay = last;
            NextGreatDay = next;
        } catch (const ConvertError& e) {
            const std::string_view message = e.what();
            constexpr std::string_view tail = "' is not a valid integer value";
            // The message is a C string: a NUL inside the field ends it there.
            const bool cut = message.size() <= 3;
            Require(message.starts_with('\'') &&
                        (cut || (message.ends_with(tail) && message.size() <= 3 + tail.size())),
                    "the conversion error does not name a two-character field");
        }
        Summarize();
    }
}

// An export text, imported as ImportPeople imports it (into a copy, kept only when the whole text
// was read); then exported and imported again, which must give the same database byte for byte.
inline void RunImport(std::string_view text)
{
    ResetEngineState();
    NameDayDb = FixtureNameDays();
    PeopleDb = FixturePeople();
    auto imported = std::make_unique<PeopleDatabase>(PeopleDb);
    try {
        ImportText(text, *imported);
        PeopleDb = *imported;
    } catch (const ConvertError&) {
    }
    RequireClamped(PeopleDb);

    const std::string exported = ExportText(PeopleDb);
    auto again = std::make_unique<PeopleDatabase>(PeopleDb);
    ImportText(exported, *again);
    Require(std::memcmp(again.get(), &PeopleDb, sizeof PeopleDb) == 0,
            "exporting and importing again changed the database");
    Require(ExportText(*again) == exported, "a second export differs from the first");
    RunUses(SettingsUse::AllTicked);
}

// The whole-number rule, stated plainly: spaces, an optional sign, at least one decimal digit,
// nothing after, a value within 32 bits.
inline bool ReferenceStrToInt(std::string_view text, std::int64_t& value)
{
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return false;
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+')
        ++i;
    const std::string_view digits = text.substr(i);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const std::string_view significant = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
    const std::string_view bound = negative ? "2147483648" : "2147483647";
    if (significant.size() > bound.size() || (significant.size() == bound.size() && significant > bound))
        return false;
    value = 0;
    for (const char c : significant)
        value = value * 10 + (c - '0');
    if (negative)
        value = -value;
    return true;
}

inline void RunStrToInt(std::string_view text)
{
    std::int64_t expected = 0;
    const bool valid = ReferenceStrToInt(text, expected);
    try {
        const std::int32_t value = StrToInt(text);
        Require(valid, "a text outside the rule was accepted");
        Require(value == expected, "the value differs from the text's");
    } catch (const ConvertError& e) {
        Require(!valid, "a whole number was refused");
        // The message is a C string: a NUL in the text ends it there.
        const std::string message = "'" + std::string(text) + "' is not a valid integer value";
        Require(e.what() == message.substr(0, message.find('\0')), "the conversion error does not quote the text");
    }
}

// ---- The file layer ------------------------------------------------------------------------------

// The names in the current folder that begin with "f.dat", sorted.
inline std::vector<std::string> CurrentFolderEntries()
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(".");
    Require(dir != nullptr, "cannot list the current folder");
    while (const dirent* entry = ::readdir(dir))
        if (std::strncmp(entry->d_name, "f.dat", 5) == 0)
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// A save and the reads of the file f.dat in the current folder. Byte 0 chooses:
// bit 0 a backup, bit 1 an old file to replace, bit 2 a read-only old file; bytes 1-2 are the
// limit of the reads (little-endian); the rest is the content, whose first half is also the old
// file's. A save replaces the file whole with the content and keeps the old one as the backup when
// asked; a read-only file is refused and kept; a read gives the content, or its first bytes, or
// refuses it for its size; nothing else is left beside it.
inline void RunFileLayer(std::string_view bytes)
{
    const std::uint8_t choice = bytes.empty() ? 0 : static_cast<std::uint8_t>(bytes[0]);
    const std::size_t limit =
        bytes.size() < 3 ? 0
                         : static_cast<std::uint8_t>(bytes[1]) | std::size_t{static_cast<std::uint8_t>(bytes[2])} << 8;
    const std::string content(bytes.substr(std::min<std::size_t>(bytes.size(), 3)));
    const bool backup = (choice & 1) != 0;
    const bool replacing = (choice & 2) != 0;
    const bool readOnly = replacing && (choice & 4) != 0;
    const std::string old = content.substr(0, content.size() / 2);
    const char* file = "f.dat";
    const char* bak = "f.dat.bak";
    for (const std::string& name : CurrentFolderEntries())
        ::unlink(name.c_str());

    auto readBack = [](const char* name) {
        std::string text;
        std::FILE* in = std::fopen(name, "rb");
        Require(in != nullptr, std::string("cannot read ") + name);
        char buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;)
            text.append(buf, n);
        std::fclose(in);
        return text;
    };
    if (replacing) {
        std::FILE* out = std::fopen(file, "wb");
        Require(out != nullptr && std::fwrite(old.data(), 1, old.size(), out) == old.size() && std::fclose(out) == 0,
                "cannot write the old file");
        Require(::chmod(file, readOnly ? 0444 : 0640) == 0, "cannot set the old file's mode");
    }

    try {
        SaveFileSafely(SystemPath(file), content, backup ? Backup::Keep : Backup::None);
        Require(!readOnly, "a read-only file was replaced");
    } catch (const InOutError& e) {
        Require(readOnly && e.code() == InOutError::AccessDenied, std::string("the save failed: ") + e.what());
    }
    const std::string expected = readOnly ? old : content;
    Require(readBack(file) == expected, "the file does not hold what was saved");
    std::vector<std::string> names = {file};
    if (backup && replacing && !readOnly) {
        Require(readBack(bak) == old, "the backup is not the replaced file");
        struct stat st {};
        Require(::stat(bak, &st) == 0 && (st.st_mode & 07777) == 0640, "the backup lost the old file's mode");
        names.emplace_back(bak);
    }
    Require(CurrentFolderEntries() == names, "a save left another file behind");

    try {
        const std::string whole = ReadWholeFile(SystemPath(file), limit);
        Require(whole == expected && expected.size() <= limit, "a whole read is not the file");
    } catch (const InOutError& e) {
        Require(e.code() == kFileTooLarge && expected.size() > limit, std::string("a whole read failed: ") + e.what());
    }
    Require(ReadFileHead(SystemPath(file), limit) == expected.substr(0, limit),
            "a head read is not the file's first bytes");
    RemoveSaveLeftovers(SystemPath(file));
    Require(CurrentFolderEntries() == names, "removing leftovers removed a file of the program's");
}

} // namespace kelmorra::fuzz
