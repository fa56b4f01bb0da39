// SPDX-License-Identifier: GPL-3.0-or-later
// The people file: its layout, loading and saving, and saves that replace a file whole or not at all.
#include "TestSupport.h"

#include "engine/errors.h"
#include "engine/exchange.h"
#include "engine/files.h"
#include "engine/people.h"
#include "engine/refresh.h"
#include "engine/settings.h"

#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelmorra::test {
namespace {

// The people file: counts, 32 group names of 33 bytes, then 284 bytes a record.
constexpr std::size_t kPersonCount = 0;
constexpr std::size_t kGroupCount = 1;
constexpr std::size_t kGroupSize = 33;
// The two count bytes and 32 names of 33 bytes end here: 2 + 32 * 33 = 1058. The table has its
// full size whatever the group count says.
constexpr std::size_t kRecords = 1058;
// 56 bytes before the events plus six events of 38 bytes: 56 + 6 * 38 = 284.
constexpr std::size_t kRecordSize = 284;
// In a record.
constexpr std::size_t kFirstName = 0;
// Each string field is a length byte followed by its full text width, so 1 + 15 bytes of first
// name put the surname at 16, and 1 + 20 of surname put the nickname at 37.
constexpr std::size_t kSurname = 16;
constexpr std::size_t kNickname = 37;
constexpr std::size_t kShowNickname = 53;
constexpr std::size_t kGroupNo = 54;
constexpr std::size_t kReserved = 55;
constexpr std::size_t kEvents = 56;
constexpr std::size_t kEventSize = 38;
// In an event.
constexpr std::size_t kDay = 0;
constexpr std::size_t kMonth = 1;
constexpr std::size_t kYear = 2;
constexpr std::size_t kLabel = 4;
// The label takes a length byte and 30 characters from offset 4, so the next free byte is 4 + 31 =
// 35.
constexpr std::size_t kEnabled = 35;
constexpr std::size_t kWarnIndex = 36;
constexpr std::size_t kEventReserved = 37;

constexpr std::size_t Group(std::size_t i) { return 2 + kGroupSize * i; }
constexpr std::size_t Record(std::size_t n) { return kRecords + kRecordSize * n; }
// Both indexes count from 0. Event(0, 5) is 1058 + 56 + 190 = 1304, and its 38 bytes end at 1342,
// which is Record(1).
constexpr std::size_t Event(std::size_t n, std::size_t k) { return Record(n) + kEvents + kEventSize * k; }

// Two records and three groups, with odd bytes wherever the program reads nothing.
ByteImage PeopleFixture()
{
    ByteImage image(Record(2));
    image.u8(kPersonCount, 2).u8(kGroupCount, 3);
    // The filler goes in first and the string over it, so the bytes behind the text keep 0x3C. In
    // the other order the filler would wipe out the name.
    image.fill(Group(0) + 1, 32, 0x3C).pstr(Group(0), "Ostatn\xED");
    image.fill(Group(1) + 1, 32, 0x99).pstr(Group(1), "Priatelia");
    image.pstr(Group(2), "Rodina");
    image.pstr(Group(5), "Star\xE1 skupina"); // behind the group count, kept all the same

    const std::size_t r = Record(0);
    image.fill(r + kFirstName + 1, 15, 0xF1).pstr(r + kFirstName, "J\xE1n");
    // Offset 20 is the last text byte of the surname, far behind its five characters, so only a
    // load and save that keep unused bytes preserve it.
    image.pstr(r + kSurname, "Nov\xE1k").u8(r + kSurname + 20, 0x5A);
    // A flag of 2, a group number of 9 with only three groups and a non-zero reserved byte are all
    // unusual, so a load that tidied any of them would fail the tests below.
    image.pstr(r + kNickname, "Janko").u8(r + kShowNickname, 2).u8(r + kGroupNo, 9).u8(r + kReserved, 0xA5);
    // clang-format off
    const char* labels[] = {"Narodeniny", "Meniny", "Svadba", "", "Prom\xF3" "cia", "V\xFDro\xE8ie"};
    // clang-format on
    for (std::size_t k = 0; k < 6; ++k) {
        // Values depend on k so that mixed-up events show. Event 4 gets day 7, month 4, year 1984,
        // label filler 0xB4, flag 3, warning index 4 and reserved byte 0x74.
        const std::size_t e = Event(0, k);
        image.u8(e + kDay, static_cast<unsigned>(3 + k)).u8(e + kMonth, static_cast<unsigned>(k));
        image.u16(e + kYear, static_cast<unsigned>(1980 + k));
        // One label above is written as two literals because the letter c after \xF3 would
        // otherwise be read as another hexadecimal digit.
        image.fill(e + kLabel + 1, 30, static_cast<std::uint8_t>(0xB0 + k)).pstr(e + kLabel, labels[k]);
        image.u8(e + kEnabled, k % 2 ? 0 : 3).u8(e + kWarnIndex, k == 5 ? 255 : static_cast<unsigned>(k));
        image.u8(e + kEventReserved, static_cast<unsigned>(0x70 + k));
    }
    // A name day never looked up, whose year the editor never writes.
    image.u8(Event(0, 1) + kDay, 0).u8(Event(0, 1) + kMonth, 255).u16(Event(0, 1) + kYear, 0xFFFE);

    image.pstr(Record(1) + kFirstName, "Eva").u8(Record(1) + kGroupNo, 0);
    return image;
}

class PeopleTest : public EngineTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, so that nothing it does to the settings can undo the file
        // name given below.
        EngineTest::SetUp();
        Settings.PeopleFile.assign("osobne.dat");
    }
};

TEST_F(PeopleTest, FileSizeIs1058BytesAnd284ARecord)
{
    struct Row {
        const char* name;
        std::uint8_t persons;
        std::size_t size;
    };
    const Row rows[] = {
        {"empty database", 0, 1058},
        {"one record", 1, 1058 + 284},
        {"full database", 255, 1058 + 284 * 255},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts each row from a fresh database, so no counts or records carry over from the row
        // before.
        PeopleDb = PeopleDatabase{};
        // Elements behind the count are not part of the file.
        for (PersonRecord& record : PeopleDb.Persons)
            record = MakePerson("Meno", "Priezvisko");
        // 255 is the most the one-byte count can hold, which makes the largest file 1058 + 284 *
        // 255 = 73478 bytes.
        PeopleDb.PersonCount = row.persons;
        PeopleDb.GroupCount = 1;

        SavePeopleFile(Settings.PeopleFile.view());

        const std::string bytes = ReadFile("osobne.dat");
        EXPECT_EQ(bytes.size(), row.size);
        // The cast matters for the full database: where char is signed, the byte 0xFF would
        // compare as -1 and not as 255.
        EXPECT_EQ(static_cast<std::uint8_t>(bytes.at(kPersonCount)), row.persons);
        EXPECT_EQ(static_cast<std::uint8_t>(bytes.at(kGroupCount)), 1);
    }
}

TEST_F(PeopleTest, LoadsEveryFieldAtItsOffset)
{
    WriteFile("osobne.dat", PeopleFixture().bytes());

    LoadPeopleFile(Settings.PeopleFile.view());

    EXPECT_EQ(PeopleDb.PersonCount, 2);
    EXPECT_EQ(PeopleDb.GroupCount, 3);
    EXPECT_EQ(PeopleDb.Groups.names[0].str(), "Ostatn\xED");
    EXPECT_EQ(PeopleDb.Groups.names[2].str(), "Rodina");
    // Group 5 lies behind the count of 3. Loading fills the whole table, not just the counted
    // names.
    EXPECT_EQ(PeopleDb.Groups.names[5].str(), "Star\xE1 skupina");
    const PersonRecord& first = PeopleDb.Persons[0];
    EXPECT_EQ(first.FirstName.str(), "J\xE1n");
    EXPECT_EQ(first.Surname.str(), "Nov\xE1k");
    EXPECT_EQ(first.Nickname.str(), "Janko");
    EXPECT_EQ(first.ShowNickname, 2);
    // The group number is loaded as it stands, although only three groups are counted.
    EXPECT_EQ(first.GroupNo, 9);
    EXPECT_EQ(first.reserved, 0xA5);
    EXPECT_EQ(first.Events[0].Day, 3);
    EXPECT_EQ(first.Events[0].Month, 0);
    EXPECT_EQ(first.Events[0].Year, 1980);
    EXPECT_EQ(first.Events[0].Label.str(), "Narodeniny");
    EXPECT_EQ(first.Events[0].Enabled, 3);
    EXPECT_EQ(first.Events[1].Day, 0);
    EXPECT_EQ(first.Events[1].Month, 255);
    EXPECT_EQ(first.Events[1].Year, 0xFFFE);
    EXPECT_EQ(first.Events[4].WarnIndex, 4);
    EXPECT_EQ(first.Events[5].WarnIndex, 255);
    // This is the last byte of the first record, 0x70 + 5, so a field of the wrong width anywhere
    // before it would shift another value into its place.
    EXPECT_EQ(first.Events[5].reserved, 0x75);
    EXPECT_EQ(PeopleDb.Persons[1].FirstName.str(), "Eva");
    EXPECT_EQ(PeopleDb.Persons[1].GroupNo, 0);
}

TEST_F(PeopleTest, LoadingAndSavingGivesTheSameBytesButGroupZerosName)
{
    const std::string fixture = PeopleFixture().bytes();
    WriteFile("osobne.dat", fixture);

    LoadPeopleFile(Settings.PeopleFile.view());
    SavePeopleFile(Settings.PeopleFile.view());
    // Comparing whole files covers the filler behind the strings and the reserved bytes, which
    // comparing field by field would miss.
    EXPECT_EQ(ReadFile("osobne.dat"), fixture);

    NameUnassignedGroup(PeopleDb);
    SavePeopleFile(Settings.PeopleFile.view());
    std::string expected = fixture;
    // Thirteen bytes change: the length 12 and twelve characters. They cover the old
    // seven-character name and some of its filler, while the rest of the 0x3C filler must survive.
    expected.replace(Group(0), 13, "\x0C* nezaradene");
    EXPECT_EQ(ReadFile("osobne.dat"), expected);
}

TEST_F(PeopleTest, StartUpNamesGroupZeroAlsoWhenTheFileHasNoGroups)
{
    ByteImage settings(176);
    settings.pstr(9, "osobne.dat");
    WriteFile("nastav.dat", settings.bytes());
    // Record(0) is also the size of a file without records, so this is a complete file and loading
    // it raises nothing.
    ByteImage people(Record(0));
    people.fill(Group(0) + 1, 32, 0x44).pstr(Group(0), "Rodina");
    WriteFile("osobne.dat", people.bytes());

    // Loading the settings also loads the people file they name and gives group zero its name, as
    // the checks below show.
    LoadSettings();

    EXPECT_EQ(PeopleDb.GroupCount, 0);
    EXPECT_EQ(PeopleDb.Groups.names[0].str(), "* nezaradene");
    // The new name fills 12 of the 32 text bytes. The other 20 must still hold the filler read
    // from the file.
    EXPECT_EQ(std::string(PeopleDb.Groups.names[0].text + 12, 20), std::string(20, '\x44'));
}

TEST_F(PeopleTest, AShortFileKeepsWhatWasReadAndTheElementsBehind)
{
    // The file says three records but ends 100 bytes into the second.
    ByteImage image = PeopleFixture();
    image.u8(kPersonCount, 3);
    // Cuts the file at 1342 + 100 = 1442 bytes, so the first record is whole, the second partial
    // and the third absent.
    image.resize(Record(1) + 100);
    WriteFile("osobne.dat", image.bytes());
    for (PersonRecord& record : PeopleDb.Persons)
        FillBytes(record, 0x0B);
    // A copy taken before the load, to show that the record the file never reaches keeps every
    // byte.
    const PersonRecord untouched = PeopleDb.Persons[2];

    EXPECT_TRUE(Raises<InOutError>([] { LoadPeopleFile(Settings.PeopleFile.view()); }, "Read beyond end of file"));

    EXPECT_EQ(PeopleDb.PersonCount, 3);
    EXPECT_EQ(PeopleDb.GroupCount, 3);
    EXPECT_EQ(PeopleDb.Persons[0].FirstName.str(), "J\xE1n");
    // Looks at the record as raw memory, which works because a record in memory has the same byte
    // layout as in the file.
    const auto* second = reinterpret_cast<const char*>(&PeopleDb.Persons[1]);
    EXPECT_EQ(std::string(second, 100), image.bytes().substr(Record(1), 100));
    // The other 184 bytes keep the 0x0B set beforehand. As a length that is 11, within every
    // string field of a record, so pulling lengths down does not alter it either.
    EXPECT_EQ(std::string(second + 100, kRecordSize - 100), std::string(kRecordSize - 100, '\x0B'));
    EXPECT_TRUE(SameBytes(PeopleDb.Persons[2], untouched));
}

TEST_F(PeopleTest, AFailedLoadRaisesThePlatformsError)
{
    struct Row {
        const char* name;
        // No value means that the file does not exist, an empty string that it exists with no
        // bytes. The two raise different errors.
        std::optional<std::string> file;
        const char* message;
        std::uint8_t groupCount; // afterwards
    };
    // The last row stops at Group(2), byte 68, after both counts and two whole names, so its
    // counts are loaded although the load fails.
    const Row rows[] = {
        {"missing file", std::nullopt, "File not found", 0},
        {"empty file", std::string(), "Read beyond end of file", 0},
        {"file ending inside the group table", PeopleFixture().bytes().substr(0, Group(2)), "Read beyond end of file",
         3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The zero counts expected below hold only if nothing is left of the previous row. The
        // reset comes before the file name is assigned, so that it cannot clear it.
        ResetEngineState();
        Settings.PeopleFile.assign("osobne.dat");
        std::remove("osobne.dat");
        if (row.file)
            WriteFile("osobne.dat", *row.file);

        EXPECT_TRUE(Raises<InOutError>([] { LoadPeopleFile(Settings.PeopleFile.view()); }, row.message));

        // Only the row with some content reaches the person count, which is 2 in the fixture. The
        // other two leave it at zero.
        EXPECT_EQ(PeopleDb.PersonCount, row.file && !row.file->empty() ? 2 : 0);
        EXPECT_EQ(PeopleDb.GroupCount, row.groupCount);
    }
}

TEST_F(PeopleTest, CountsAndLengthsBeyondTheTablesArePulledDown)
{
    ByteImage image(Record(1));
    image.u8(kPersonCount, 1).u8(kGroupCount, 40);
    // 33 is the first length that does not fit a group name, and 255 below is the largest a byte
    // can state. Both must come down to 32.
    image.fill(Group(3) + 1, 32, 'g').u8(Group(3), 33);
    // Group 31 is the last name, directly before the first record, so a length left too long would
    // make its text run into the records.
    image.fill(Group(31) + 1, 32, 'h').u8(Group(31), 255);
    const std::size_t r = Record(0);
    image.fill(r + kFirstName + 1, 15, 'f').u8(r + kFirstName, 200);
    image.fill(r + kSurname + 1, 20, 's').u8(r + kSurname, 21);
    image.fill(r + kNickname + 1, 15, 'n').u8(r + kNickname, 16);
    image.fill(Event(0, 5) + kLabel + 1, 30, 'l').u8(Event(0, 5) + kLabel, 31);
    WriteFile("osobne.dat", image.bytes());

    LoadPeopleFile(Settings.PeopleFile.view());

    EXPECT_EQ(PeopleDb.GroupCount, 32);
    EXPECT_EQ(PeopleDb.Groups.names[3].length, 32);
    EXPECT_EQ(PeopleDb.Groups.names[31].length, 32);
    EXPECT_EQ(PeopleDb.Groups.names[31].str(), std::string(32, 'h'));
    const PersonRecord& record = PeopleDb.Persons[0];
    EXPECT_EQ(record.FirstName.length, 15);
    EXPECT_EQ(record.FirstName.str(), std::string(15, 'f'));
    EXPECT_EQ(record.Surname.length, 20);
    EXPECT_EQ(record.Nickname.length, 15);
    EXPECT_EQ(record.Events[5].Label.length, 30);
    EXPECT_EQ(record.Events[5].Label.str(), std::string(30, 'l'));
}

TEST_F(PeopleTest, AFileEndingInsideTheGroupTableStillHasNoLengthBeyondItsField)
{
    // Ends the file at 35 + 10 = 45 bytes: the first name is complete and the second is cut off in
    // its text.
    ByteImage image(Group(1) + 10);
    image.u8(kGroupCount, 2).fill(Group(0) + 1, 32, 'a').u8(Group(0), 255);
    WriteFile("osobne.dat", image.bytes());

    EXPECT_TRUE(Raises<InOutError>([] { LoadPeopleFile(Settings.PeopleFile.view()); }, "Read beyond end of file"));

    // The length of 255 is pulled down although the load raised an error, so a caller that catches
    // it never meets a string longer than its field.
    EXPECT_EQ(PeopleDb.Groups.names[0].length, 32);
    EXPECT_LE(PeopleDb.Groups.names[1].length, 32);
}

TEST(PersonDisplayName, NicknameOrFirstNameAndSurname)
{
    struct Row {
        const char* name;
        const char* firstName;
        const char* surname;
        const char* nickname;
        std::uint8_t showNickname;
        const char* shown;
    };
    // The last row fills both fields, 15 and 20 characters, so the name shown is 15 + 1 + 20 = 36
    // characters long.
    const Row rows[] = {
        {"first name, a space and surname", "J\xE1n", "Nov\xE1k", "Janko", 0, "J\xE1n Nov\xE1k"},
        {"nickname when it is to be shown", "J\xE1n", "Nov\xE1k", "Janko", 1, "Janko"},
        {"any non-zero flag shows the nickname", "J\xE1n", "Nov\xE1k", "Janko", 7, "Janko"},
        {"an empty first name leaves a leading space", "", "Nov\xE1k", "", 0, " Nov\xE1k"},
        {"an empty nickname shows as nothing", "J\xE1n", "Nov\xE1k", "", 1, ""},
        {"full-width fields are not cut", "Maximili\xE1nmaxim", "Prie\x9Evisko-dlh\xE9-dlh\xE9", "", 0,
         "Maximili\xE1nmaxim Prie\x9Evisko-dlh\xE9-dlh\xE9"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PersonRecord record = MakePerson(row.firstName, row.surname);
        record.Nickname.assign(row.nickname);
        record.ShowNickname = row.showNickname;
        EXPECT_EQ(PersonDisplayName(record), row.shown);
    }
}

// Runs `save` in a child process that may not write a file beyond `limit` bytes, the way a full
// disk stops a write part-way, and returns the message of the error it raised.
std::string SaveUnderFileSizeLimit(rlim_t limit, const std::function<void()>& save)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "no pipe";
    // The child works on its own copy of the database and settings, and the limit ends with it, so
    // the test process can go on writing files.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // Going past the limit sends SIGXFSZ, which by default ends the process. With the signal
        // ignored, the write fails with an error that the save can report.
        IgnoreFileSizeSignal(); // as the program does at start-up
        const rlimit rl{limit, limit};
        std::string message = "raised nothing";
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0)
            message = "no file size limit";
        else
            try {
                save();
            } catch (const InOutError& error) {
                // Only this branch passes the message on unchanged. An error of another kind gets
                // a prefix and so cannot pass for the expected one.
                message = error.what();
            } catch (const std::exception& error) {
                message = std::string("another kind of error: ") + error.what();
            }
        // The limit applies to files and not to pipes, so the message still gets through. _exit
        // then leaves without running the exit handlers copied from the test process.
        [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string message;
    char buffer[256];
    // Reading ends when no write end is open any more. That is why the parent closes its own
    // above; otherwise this loop would wait for ever.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return message;
}

TEST_F(PeopleTest, AFailingSaveLeavesTheOldFileAndNoTemporaryFile)
{
    struct Row {
        const char* name;
        const char* file;
        rlim_t limit;
        std::function<void()> save;
    };
    // Each limit lies inside the new content. With 20 records the people file needs 1058 + 20 *
    // 284 = 6738 bytes, so 2000 stops it within the fourth record.
    const Row rows[] = {
        {"people file", "osobne.dat", 2000, [] { SavePeopleFile(Settings.PeopleFile.view()); }},
        {"settings file", "nastav.dat", 100, [] { SaveSettings(); }},
        {"export file", "export.txt", 300, [] { ExportPeople(SystemPath("export.txt")); }},
    };
    for (PersonRecord& record : PeopleDb.Persons)
        record = MakePerson("Meno", "Priezvisko");
    PeopleDb.PersonCount = 20;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string old = std::string("old content of ") + row.file;
        WriteFile(row.file, old);

        EXPECT_EQ(SaveUnderFileSizeLimit(row.limit, row.save), "Disk full");

        EXPECT_EQ(ReadFile(row.file), old);
        // The list must hold the old file alone, so neither a half-written temporary file nor a
        // backup may remain.
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{row.file});
        // Clears the folder for the next row, whose list would otherwise contain this file as
        // well.
        std::remove(row.file);
    }
}

TEST_F(PeopleTest, ASaveFollowsASymbolicLinkAndKeepsIt)
{
    std::filesystem::create_directories("data");
    std::filesystem::create_directories("links");
    WriteFile("data/people.dat", "old");
    // A relative link counts from the link's own folder.
    std::filesystem::create_symlink("../data/people.dat", "links/osobne.dat");
    Settings.PeopleFile.assign("links/osobne.dat");
    PeopleDb.GroupCount = 1;

    SavePeopleFile(Settings.PeopleFile.view());

    // Renaming a new file onto the link's own name would replace the link with an ordinary file,
    // so the save has to work on the target.
    EXPECT_TRUE(std::filesystem::is_symlink("links/osobne.dat"));
    EXPECT_EQ(std::filesystem::read_symlink("links/osobne.dat"), "../data/people.dat");
    EXPECT_EQ(ReadFile("data/people.dat"), SerializePeople(PeopleDb));
    // The backup goes beside the file the link points to.
    EXPECT_EQ(FolderEntries("data"), (std::vector<std::string>{"people.dat", "people.dat.bak"}));
    EXPECT_EQ(ReadFile("data/people.dat.bak"), "old");
    EXPECT_EQ(FolderEntries("links"), std::vector<std::string>{"osobne.dat"});
}

TEST_F(PeopleTest, ASaveKeepsThePermissionBits)
{
    WriteFile("osobne.dat", "old");
    // An unusual mode, open to others but not to the group, which a newly created file would
    // hardly get by itself. It shows that the bits are carried over.
    ASSERT_EQ(::chmod("osobne.dat", 0604), 0);

    SavePeopleFile(Settings.PeopleFile.view());

    struct stat st {};
    ASSERT_EQ(::stat("osobne.dat", &st), 0);
    // The mask drops the file type that st_mode also carries and keeps the permission bits with
    // the set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    // The size of a file without records proves that the save replaced the three old bytes, so the
    // mode checked is that of the new file.
    EXPECT_EQ(ReadFile("osobne.dat").size(), 1058u);
}

} // namespace
} // namespace kelmorra::test
