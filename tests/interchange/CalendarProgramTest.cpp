// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar written by kelmorra-ics for the program and the data tool: the same calendar as the
// export made in the process, the request it reads checked, and a failing exporter reported.
#include "TestSupport.h"
#include "ToolRun.h"

#include "engine/namedaydb.h"
#include "engine/people.h"
#include "interchange/calendarprogram.h"
#include "interchange/icalendar.h"

#include <memory>

namespace kelmorra::test {
namespace {

namespace fs = std::filesystem;
using interchange::CalendarProgramError;
using interchange::CalendarRequest;
using interchange::PeopleCalendar;
using interchange::PeopleCalendarFromProgram;

// The calendar without its DTSTAMP lines, the time each was made.
std::string Stampless(const std::string& calendar)
{
    std::string out;
    std::size_t start = 0;
    while (start < calendar.size()) {
        // Without a further newline, find gives npos and the minimum falls back to the last byte,
        // so end becomes the calendar's size and the loop stops. In "A\nB" the pieces end at 2 and
        // then at 3.
        const std::size_t end = std::min(calendar.find('\n', start), calendar.size() - 1) + 1;
        if (calendar.compare(start, 8, "DTSTAMP:") != 0)
            out.append(calendar, start, end - start);
        start = end;
    }
    return out;
}

std::unique_ptr<PeopleDatabase> SomePeople()
{
    auto db = std::make_unique<PeopleDatabase>();
    db->PersonCount = 2;
    db->Persons[0] = MakePerson("J\xE1n", "Nov\xE1k");
    db->Persons[0].Events[0] = MakeEvent(15, 3, "Narodeniny", 1, 6);
    db->Persons[1] = MakePerson("Eva", "Mal\xE1");
    db->Persons[1].Events[0] = MakeEvent(29, 1, "Narodeniny", 1, 8);
    return db;
}

using CalendarProgram = EngineTest;

TEST_F(CalendarProgram, WritesTheCalendarOfTheExportInTheProcess)
{
    // Both people's events are labelled Narodeniny, so the text "Meniny: " can come only from the
    // name-day database. That makes it a sign of whether the option reached the exporter.
    const std::unique_ptr<PeopleDatabase> db = SomePeople();
    const NameDayDatabase nameDays = NameDayDatabase::Parse(ReadFile(KELMORRA_DATA_DIR "/ndata.dat"));
    interchange::CalendarExport withNames{2026, &nameDays, 2};
    for (const interchange::CalendarExport& options : {interchange::CalendarExport{2026}, withNames}) {
        const std::string calendar = PeopleCalendarFromProgram(KELMORRA_ICS_PROGRAM, *db, options);
        // The two calendars are made one after the other, so their stamps may differ by a second;
        // everything else must match byte for byte.
        EXPECT_EQ(Stampless(calendar), Stampless(PeopleCalendar(*db, options)));
        EXPECT_EQ(Has(calendar, "Meniny: "), options.nameDays != nullptr);
    }
}

TEST_F(CalendarProgram, ReadsOnlyAWholeRequest)
{
    const std::string request = CalendarRequest(*SomePeople(), {2026});
    // The entries with a replaced first line and a newline keep the real body, so it is the header
    // alone that must be refused: one has three numbers instead of four, another a negative one.
    const std::string broken[] = {
        "",
        request.substr(0, request.size() - 1),
        request + "x",
        "2026 -1 1058\n" + request.substr(request.find('\n') + 1),
        "2026 -1 x 0\n",
        "2026 -1 -1058 1058\n" + request.substr(request.find('\n') + 1),
    };
    for (const std::string& bytes : broken) {
        SCOPED_TRACE(bytes.substr(0, bytes.find('\n')));
        // Each case reads into a fresh object, so nothing left by a refused request can affect the
        // next.
        auto read = std::make_unique<interchange::ReadRequest>();
        EXPECT_THROW(interchange::ReadCalendarRequest(bytes, *read), CalendarProgramError);
    }
}

TEST_F(CalendarProgram, AFailingOrMissingExporterIsReported)
{
    const std::unique_ptr<PeopleDatabase> db = SomePeople();
    // A program that reads nothing and fails with a message.
    WriteFile("failing", "#!/bin/sh\necho 'no room' >&2\nexit 1\n");
    // Without the execute permission the script could not be started, and its message would never
    // be seen.
    fs::permissions("failing", fs::perms::owner_all);
    // The three cases are an exporter that fails with a message, one that does not exist in the
    // test's folder, and one that exits with 0 but writes no calendar, which must still count as a
    // failure.
    const struct {
        std::string program;
        const char* message;
    } cases[] = {
        {(fs::current_path() / "failing").string(), "failing: no room"},
        {(fs::current_path() / "kelmorra-ics").string(), "kelmorra-ics: No such file or directory"},
        {"/bin/true", "/bin/true failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        try {
            PeopleCalendarFromProgram(c.program, *db, {2026});
            // ADD_FAILURE records the miss and goes on, so the remaining programs are still tried.
            ADD_FAILURE() << "no error";
        } catch (const CalendarProgramError& error) {
            EXPECT_TRUE(Has(error.what(), c.message)) << error.what();
        }
    }

    // The data tool runs the exporter beside itself and nowhere else.
    fs::copy_file(KELMORRA_DATA_TOOL, "kelmorra-data");
    WriteFile("osobne.dat", SerializePeople(*db));
    // PATH names the folder that does hold the exporter. A search through PATH would therefore
    // succeed, and the expected status 1 proves that only the tool's own folder is looked in.
    const ToolRun run = RunCommand("PATH='" + fs::path(KELMORRA_ICS_PROGRAM).parent_path().string() +
                                   "' ./kelmorra-data people ics osobne.dat -o out.ics");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.err, "kelmorra-ics: No such file or directory")) << run.err;
    EXPECT_FALSE(fs::exists("out.ics"));
}

} // namespace
} // namespace kelmorra::test
