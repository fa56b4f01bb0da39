// SPDX-License-Identifier: GPL-3.0-or-later
// Edits of the people table, the tracking of unsaved changes, of a failed load and of changes made
// to the file outside the program, the program's own files, NAME.unsaved, and the check of a new
// people-file name.
#include "TestSupport.h"

#include "engine/errors.h"
#include "engine/people.h"
#include "engine/refresh.h"
#include "engine/settings.h"

#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmorra::test {
namespace {

// A database of these first names, the groups named as given.
void Fill(const std::vector<std::string>& persons, const std::vector<std::string>& groups = {"* nezaradene"})
{
    // Starts from an empty database, so nothing of an earlier row of the same test is left behind
    // the new counts.
    PeopleDb = PeopleDatabase{};
    for (std::size_t n = 0; n < persons.size(); ++n)
        PeopleDb.Persons[n] = MakePerson(persons[n], "X");
    PeopleDb.PersonCount = static_cast<std::uint8_t>(persons.size());
    for (std::size_t i = 0; i < groups.size(); ++i)
        PeopleDb.Groups.names[i].assign(groups[i]);
    PeopleDb.GroupCount = static_cast<std::uint8_t>(groups.size());
}

std::vector<std::string> FirstNames()
{
    std::vector<std::string> names;
    for (std::size_t n = 0; n < PeopleDb.PersonCount; ++n)
        names.push_back(PeopleDb.Persons[n].FirstName.str());
    return names;
}

std::vector<std::string> GroupNames()
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < PeopleDb.GroupCount; ++i)
        names.push_back(PeopleDb.Groups.names[i].str());
    return names;
}

std::vector<std::string> Numbered(const char* prefix, std::size_t count)
{
    // The number in a name is its index at the start, so a test can see which element moved where.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(prefix + std::to_string(i));
    return names;
}

using PeopleEdits = EngineTest;

TEST_F(PeopleEdits, AppendPersonTakesTheNextElementUpTo255)
{
    // Record numbers count from 1, so the result minus 1 is the index and 0 is free to mean that
    // the table is full.
    struct Row {
        const char* name;
        std::size_t before;
        int number; // returned
        int after;
    };
    const Row rows[] = {
        {"an empty table gives record 1", 0, 1, 1},
        {"behind three records comes record 4", 3, 4, 4},
        {"the 255th record still fits", 254, 255, 255},
        {"a full table refuses", 255, 0, 255},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fill(Numbered("P", row.before));
        // An element behind the count keeps its bytes for the writer that fills it.
        if (row.before < kMaxPersons)
            FillBytes(PeopleDb.Persons[row.before], 0x2E);
        // With a full table no element is left behind the count, so the index is held at the last
        // one, 254.
        const PersonRecord old = PeopleDb.Persons[std::min<std::size_t>(row.before, kMaxPersons - 1)];

        EXPECT_EQ(AppendPerson(PeopleDb), row.number);
        EXPECT_EQ(PeopleDb.PersonCount, row.after);
        // Appending raises the count and nothing more; the caller writes the record into the
        // element afterwards.
        EXPECT_TRUE(SameBytes(PeopleDb.Persons[std::min<std::size_t>(row.before, kMaxPersons - 1)], old));
    }
}

// The order of the records is not kept: removing 1 from A, B, C copies C over A and lowers the
// count, which gives C, B. A record number held from before may therefore name another person
// afterwards.
TEST_F(PeopleEdits, RemovePersonMovesTheLastRecordIntoItsPlace)
{
    struct Row {
        const char* name;
        int n;
        bool removed;
        std::vector<std::string> after;
    };
    const Row rows[] = {
        {"line 1 of three takes the last record", 1, true, {"C", "B"}},
        {"the middle one", 2, true, {"A", "C"}},
        {"the last one is copied onto itself", 3, true, {"A", "B"}},
        {"no selected line (0) removes nothing", 0, false, {"A", "B", "C"}},
        {"a number past the count removes nothing", 4, false, {"A", "B", "C"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fill({"A", "B", "C"});
        EXPECT_EQ(RemovePerson(PeopleDb, row.n), row.removed);
        EXPECT_EQ(FirstNames(), row.after);
    }
    Fill({});
    // A count of 0 lowered by one would wrap to 255 in its byte, so an empty table has to be
    // refused.
    EXPECT_FALSE(RemovePerson(PeopleDb, 1));
    EXPECT_EQ(PeopleDb.PersonCount, 0);
}

TEST_F(PeopleEdits, ClearPeopleKeepsTheGroupsAndTheRecordsBytes)
{
    Fill({"A", "B"}, {"* nezaradene", "Rodina"});
    const PeopleDatabase before = PeopleDb;
    ClearPeople(PeopleDb);
    EXPECT_EQ(PeopleDb.PersonCount, 0);
    EXPECT_EQ(GroupNames(), (std::vector<std::string>{"* nezaradene", "Rodina"}));
    // Clearing sets the count to 0 and leaves the records where they are; code that ignores the
    // count would still find A and B.
    EXPECT_TRUE(SameBytes(PeopleDb.Persons, before.Persons));
}

TEST_F(PeopleEdits, AddGroupAppendsUpTo32Names)
{
    struct Row {
        const char* name;
        std::size_t groups;
        std::string added;
        bool ok;
        std::string stored; // as the last group afterwards
    };
    const Row rows[] = {
        {"a name behind the first group", 1, "Rodina", true, "Rodina"},
        {"an empty name is a name too", 1, "", true, ""},
        {"a name is cut to 32 characters", 1, std::string(40, 'n'), true, std::string(32, 'n')},
        {"the 32nd group still fits", 31, "Posledn\xE1", true, "Posledn\xE1"},
        {"with 32 groups nothing is added", 32, "Navyse", false, "G31"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fill({}, Numbered("G", row.groups));
        EXPECT_EQ(AddGroup(PeopleDb, row.added), row.ok);
        EXPECT_EQ(PeopleDb.GroupCount, row.ok ? row.groups + 1 : row.groups);
        EXPECT_EQ(GroupNames().back(), row.stored);
    }
}

// The index counts from 0 here, unlike the record number of RemovePerson. Removing 1 of G0 to G3
// puts G3 in its place and leaves G0, G3, G2. Group 0 is refused, so the table keeps its first
// name.
TEST_F(PeopleEdits, RemoveGroupMovesTheLastGroupIntoItsPlaceAndKeepsGroupZero)
{
    struct Row {
        const char* name;
        std::size_t groups;
        int i;
        bool removed;
        std::vector<std::string> after;
    };
    const Row rows[] = {
        {"the last group moves into the deleted one's place", 4, 1, true, {"G0", "G3", "G2"}},
        {"deleting the last group drops it", 4, 3, true, {"G0", "G1", "G2"}},
        {"group 0 stays", 4, 0, false, {"G0", "G1", "G2", "G3"}},
        {"nothing selected (-1) deletes nothing", 4, -1, false, {"G0", "G1", "G2", "G3"}},
        {"without groups nothing changes", 0, 1, false, {}},
        {"a list entry past the table still takes the last group off", 2, 5, true, {"G0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fill({}, Numbered("G", row.groups));
        EXPECT_EQ(RemoveGroup(PeopleDb, row.i), row.removed);
        EXPECT_EQ(GroupNames(), row.after);
    }
    // Records keep their numbers.
    Fill({"A"}, Numbered("G", 3));
    // The table shrinks from three names to two while the record still says 3: removing a group
    // does not touch the persons.
    PeopleDb.Persons[0].GroupNo = 3;
    RemoveGroup(PeopleDb, 1);
    EXPECT_EQ(PeopleDb.Persons[0].GroupNo, 3);
}

// An edit changes the database it is given: the program's own table stays as it was.
TEST_F(PeopleEdits, EditsChangeTheDatabaseTheyAreGivenAlone)
{
    Fill({"A", "B"}, {"* nezaradene", "Rodina"});
    const std::string program = SerializePeople(PeopleDb);
    auto other = std::make_unique<PeopleDatabase>(PeopleDb);
    EXPECT_EQ(AppendPerson(*other), 3);
    EXPECT_TRUE(RemovePerson(*other, 1));
    EXPECT_TRUE(AddGroup(*other, "Priatelia"));
    EXPECT_TRUE(RemoveGroup(*other, 1));
    NameUnassignedGroup(*other);
    EXPECT_EQ(other->PersonCount, 2);
    EXPECT_EQ(other->GroupCount, 2);
    ClearPeople(*other);
    EXPECT_EQ(other->PersonCount, 0);
    EXPECT_EQ(SerializePeople(PeopleDb), program);
}

// Saving first creates the file, and loading it then sets the state that later changes are
// measured against. The tests start with two persons, two groups and no unsaved change.
class PeopleTracking : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Settings.PeopleFile.assign("osobne.dat");
        Fill({"A", "B"}, {"* nezaradene", "Rodina"});
        SavePeopleFile(Settings.PeopleFile.view());
        LoadPeopleFile(Settings.PeopleFile.view());
    }
};

// What counts is the bytes a save would write now, compared with those last loaded or saved, not
// whether an edit was made. Changing a name and changing it back is therefore no change, while a
// group name behind the count is one, because the whole table of names goes into the file.
TEST_F(PeopleTracking, ChangedMeansTheFileWouldDiffer)
{
    struct Row {
        const char* name;
        std::function<void()> edit;
        bool changed;
    };
    const Row rows[] = {
        {"nothing done", [] {}, false},
        {"a record appended", [] { PeopleDb.Persons[AppendPerson(PeopleDb) - 1] = MakePerson("C", "X"); }, true},
        {"a record removed", [] { RemovePerson(PeopleDb, 1); }, true},
        {"the table cleared", [] { ClearPeople(PeopleDb); }, true},
        {"a group added", [] { AddGroup(PeopleDb, "Priatelia"); }, true},
        {"a group deleted", [] { RemoveGroup(PeopleDb, 1); }, true},
        {"a name typed over", [] { PeopleDb.Persons[1].FirstName.assign("Bea"); }, true},
        {"a name behind the group count (saved with the table)", [] { PeopleDb.Groups.names[7].assign("x"); }, true},
        {"a name changed and typed back",
         [] {
             // Iny is longer than A, so whatever it leaves behind the length byte must not count
             // either.
             PeopleDb.Persons[0].FirstName.assign("Iny");
             PeopleDb.Persons[0].FirstName.assign("A");
         },
         false},
        {"a record appended and removed again",
         [] {
             // The fixture has two persons, so the appended record is number 3 and removing 3
             // undoes it.
             AppendPerson(PeopleDb);
             RemovePerson(PeopleDb, 3);
         },
         false},
        {"an element behind the count (not saved)", [] { PeopleDb.Persons[9].FirstName.assign("Z"); }, false},
        {"bytes behind a length byte (never read)", [] { PeopleDb.Groups.names[1].text[20] = 'q'; }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoadPeopleFile(Settings.PeopleFile.view());
        ASSERT_FALSE(PeopleChanged());
        row.edit();
        EXPECT_EQ(PeopleChanged(), row.changed);
    }
}

TEST_F(PeopleTracking, LoadAndSaveTakeTheDatabaseAsUnchanged)
{
    ClearPeople(PeopleDb);
    ASSERT_TRUE(PeopleChanged());
    SavePeopleFile(Settings.PeopleFile.view());
    EXPECT_FALSE(PeopleChanged());

    AddGroup(PeopleDb, "Nova");
    LoadPeopleFile(Settings.PeopleFile.view());
    EXPECT_FALSE(PeopleChanged());
    EXPECT_EQ(PeopleDb.GroupCount, 2);

    // Start-up renames group 0; that is loading, not a change.
    WriteFile("nastav.dat", std::string(reinterpret_cast<const char*>(&Settings), sizeof Settings));
    // The file gets another name for group 0, which LoadSettings then replaces in memory. Memory
    // and file now differ in that name, and still nothing counts as changed, so the comparison
    // must start after the renaming.
    PeopleDb.Groups.names[0].assign("Ostatni");
    SavePeopleFile(Settings.PeopleFile.view());
    LoadSettings();
    EXPECT_EQ(PeopleDb.Groups.names[0].str(), "* nezaradene");
    EXPECT_FALSE(PeopleChanged());

    // A failed save leaves the change standing.
    AddGroup(PeopleDb, "Nova");
    Settings.PeopleFile.assign("missing/osobne.dat");
    EXPECT_THROW(SavePeopleFile(Settings.PeopleFile.view()), InOutError);
    // The file on disk lacks the added group, so a save that failed must not move the state
    // compared with.
    EXPECT_TRUE(PeopleChanged());
}

TEST_F(PeopleTracking, ALoadThatCouldNotReadTheFileWholeIsRemembered)
{
    const std::string whole = ReadFile("osobne.dat");
    struct Row {
        const char* name;
        std::function<void()> prepare;
        bool failed;
    };
    const Row rows[] = {
        {"a whole file", [] {}, false},
        {"a missing file is no failed load", [] { std::remove("osobne.dat"); }, false},
        {"an empty file", [] { WriteFile("osobne.dat", ""); }, true},
        {"a file ending inside a record", [&] { WriteFile("osobne.dat", whole.substr(0, whole.size() - 1)); }, true},
        {"a folder in its place",
         [] {
             // mkdir fails where a file has the name, so the file goes first.
             std::remove("osobne.dat");
             ::mkdir("osobne.dat", 0700);
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ::rmdir("osobne.dat");
        // The rmdir before this clears the folder a row may have left, since a file cannot be
        // written in its place; on a plain file it just fails.
        WriteFile("osobne.dat", whole);
        row.prepare();
        // Some rows raise and some do not. What is checked is the mark left behind, so the
        // exception is let go.
        try {
            LoadPeopleFile(Settings.PeopleFile.view());
        } catch (const InOutError&) {
        }
        // A missing file raises too but leaves no mark: the mark is about something that is there
        // and could not be read whole.
        EXPECT_EQ(PeopleLoadFailed(), row.failed);
        EXPECT_EQ(FailedPeopleFile(), row.failed ? "osobne.dat" : "");
        // What a failed load left in memory is the state the user starts from.
        EXPECT_FALSE(PeopleChanged());
    }

    // A load that goes well, or a save, clears the mark.
    ::rmdir("osobne.dat");
    WriteFile("osobne.dat", "");
    EXPECT_THROW(LoadPeopleFile(Settings.PeopleFile.view()), InOutError);
    WriteFile("osobne.dat", whole);
    LoadPeopleFile(Settings.PeopleFile.view());
    EXPECT_FALSE(PeopleLoadFailed());
    WriteFile("osobne.dat", "");
    EXPECT_THROW(LoadPeopleFile(Settings.PeopleFile.view()), InOutError);
    // The mark must be set here, or its absence after the save would show nothing.
    ASSERT_TRUE(PeopleLoadFailed());
    SavePeopleFile(Settings.PeopleFile.view());
    EXPECT_FALSE(PeopleLoadFailed());
}

TEST_F(PeopleTracking, AnOutsideChangeIsAFileThatNoLongerIsWhatWasLoadedOrSaved)
{
    const std::string loaded = ReadFile("osobne.dat");
    std::string other = loaded;
    // One byte behind the head is changed and the length stays, so the size cannot give the change
    // away.
    other[kPeopleFileHeadSize] = 'Z';
    // A time the file's own writes never give it.
    const auto setTimes = [](const char* name) {
        const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, name, times, 0), 0);
    };
    struct Row {
        const char* name;
        std::function<void()> outside;
        const char* savedAs; // the name the check is asked about
        bool changed;
    };
    const Row rows[] = {
        {"nothing happened", [] {}, "osobne.dat", false},
        {"other bytes of the same size, at once", [&] { WriteFile("osobne.dat", other); }, "osobne.dat", true},
        {"other bytes under an old time",
         [&] {
             // The write comes first, because it sets the time that the next call puts back to an
             // old one.
             WriteFile("osobne.dat", other);
             setTimes("osobne.dat");
         },
         "osobne.dat", true},
        {"a record more", [&] { WriteFile("osobne.dat", loaded + std::string(sizeof(PersonRecord), 'x')); },
         "osobne.dat", true},
        {"only its times changed", [&] { setTimes("osobne.dat"); }, "osobne.dat", false},
        {"replaced by a copy of the same bytes",
         [&] {
             // A rename puts another file under the name, with another inode, yet the bytes decide
             // and they are the same.
             WriteFile("kopia.dat", loaded);
             std::filesystem::rename("kopia.dat", "osobne.dat");
         },
         "osobne.dat", false},
        {"replaced by other bytes",
         [&] {
             WriteFile("kopia.dat", other);
             std::filesystem::rename("kopia.dat", "osobne.dat");
         },
         "osobne.dat", true},
        {"gone: a save loses nothing", [] { std::filesystem::remove("osobne.dat"); }, "osobne.dat", false},
        {"changed, asked under another name of it", [&] { WriteFile("osobne.dat", other); }, "./osobne.dat", true},
        {"another file is not the people file", [&] { WriteFile("iny.dat", other); }, "iny.dat", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Written before the load, so that the state compared with belongs to this content and
        // nothing of the row before stays on disk as osobne.dat.
        WriteFile("osobne.dat", loaded);
        LoadPeopleFile(Settings.PeopleFile.view());
        row.outside();
        EXPECT_EQ(PeopleFileChangedOutside(row.savedAs), row.changed);
        // Looking again (after a hash that found the same bytes) gives the same answer.
        EXPECT_EQ(PeopleFileChangedOutside(row.savedAs), row.changed);
        // Nothing is read back into memory.
        EXPECT_EQ(SerializePeople(PeopleDb), loaded);
    }

    // A save takes the file as it wrote it.
    WriteFile("osobne.dat", other);
    ASSERT_TRUE(PeopleFileChangedOutside("osobne.dat"));
    // The save itself does not refuse: it replaces the outside change, whose bytes go into the
    // backup. Asking first is up to the caller.
    SavePeopleFile("osobne.dat");
    EXPECT_FALSE(PeopleFileChangedOutside("osobne.dat"));
    EXPECT_EQ(ReadFile("osobne.dat.bak"), other);

    // A file made where the load found none.
    std::filesystem::remove("osobne.dat");
    // The load raises but remembers that there was no file. While none exists nothing has changed;
    // as soon as one appears it counts as an outside change, even with the very bytes loaded
    // before.
    EXPECT_THROW(LoadPeopleFile("osobne.dat"), InOutError);
    EXPECT_FALSE(PeopleFileChangedOutside("osobne.dat"));
    WriteFile("osobne.dat", loaded);
    EXPECT_TRUE(PeopleFileChangedOutside("osobne.dat"));
}

TEST_F(PeopleTracking, AProgramFileIsNeitherLoadedNorSavedAsThePeopleFile)
{
    WriteFile("ndata.dat", "the name days");
    for (const char* name : {"ndata.dat", "osobne.dat.bak", ".kelmorra.lock"}) {
        SCOPED_TRACE(name);
        const std::string before = SerializePeople(PeopleDb);
        // Loading a refused name returns without raising, while saving to it raises. A caller
        // learns of the refused load through RefusedPeopleFile.
        LoadPeopleFile(name);
        EXPECT_EQ(RefusedPeopleFile(), name);
        EXPECT_TRUE(SerializePeople(PeopleDb) == before);
        EXPECT_FALSE(PeopleLoadFailed());
        // With a change pending, the check below shows that the refused save did not mark it as
        // saved.
        AddGroup(PeopleDb, "Nova");
        EXPECT_THROW(SavePeopleFile(name), InOutError);
        EXPECT_TRUE(PeopleChanged());
        // Nova is the third group, index 2; taking it off makes the next pass start from the same
        // table.
        RemoveGroup(PeopleDb, 2);
    }
    EXPECT_EQ(ReadFile("ndata.dat"), "the name days");
    EXPECT_FALSE(std::filesystem::exists(".kelmorra.lock"));
    LoadPeopleFile("osobne.dat");
    EXPECT_EQ(RefusedPeopleFile(), "");
}

TEST_F(PeopleTracking, TheUnsavedFileIsPrivateNeverThePeopleFileAndAnnouncedOnce)
{
    const std::string people = ReadFile("osobne.dat");
    // A link in its place that would lead a save to the people file.
    std::filesystem::create_symlink("osobne.dat", "osobne.dat.unsaved");
    AddGroup(PeopleDb, "Nova");
    const std::string unsaved = SerializePeople(PeopleDb);
    SaveUnsavedPeople("osobne.dat");
    EXPECT_EQ(ReadFile("osobne.dat"), people);
    // The link was replaced by a plain file and not followed, which is why the people file above
    // still has its old bytes.
    EXPECT_FALSE(std::filesystem::is_symlink("osobne.dat.unsaved"));
    struct stat st {};
    ASSERT_EQ(::stat("osobne.dat.unsaved", &st), 0);
    // The mask leaves the permission bits and drops the file type, so 0600 means that only the
    // owner can read and write.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Writing the unsaved file is no save of the people file: the change stays pending.
    EXPECT_TRUE(PeopleChanged());
    // An earlier one stays as its backup, and one opened to others is closed again.
    ASSERT_EQ(::chmod("osobne.dat.unsaved", 0644), 0);
    SaveUnsavedPeople("osobne.dat");
    EXPECT_TRUE(std::filesystem::exists("osobne.dat.unsaved.bak"));
    ASSERT_EQ(::stat("osobne.dat.unsaved", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // The next start finds it, and the one after that does not.
    LoadPeopleFile("osobne.dat");
    // The first load reports the file and the second no longer does, though the file itself stays
    // on disk.
    EXPECT_EQ(UnsavedPeopleOfLastRun(), "osobne.dat.unsaved");
    LoadPeopleFile("osobne.dat");
    EXPECT_EQ(UnsavedPeopleOfLastRun(), "");
    // It holds the database, and reads as a people file under another name.
    EXPECT_EQ(ReadFile("osobne.dat.unsaved"), unsaved);
    // A name ending in .unsaved counts as one of the program's own and is refused as a people
    // file, so the content is read from a copy.
    std::filesystem::copy_file("osobne.dat.unsaved", "obnovene.dat");
    LoadPeopleFile("obnovene.dat");
    EXPECT_EQ(SerializePeople(PeopleDb), unsaved);
}

// The people file's leaves work on the database and the file state they are given; the program's
// table and the state of its people file stay as they were.
TEST_F(PeopleTracking, TheFileLeavesKeepToTheDatabaseAndStateTheyAreGiven)
{
    const std::string program = SerializePeople(PeopleDb);
    auto db = std::make_unique<PeopleDatabase>();
    PeopleFileState file;
    WriteFile("iny.dat", program.substr(0, program.size() - 1));
    EXPECT_THROW(ReadPeopleFile("iny.dat", *db, file), InOutError);
    EXPECT_EQ(file.failedLoad, "iny.dat");
    // The table keeps what was read: the count is 2 although the second record is incomplete, and
    // this state is the one later changes are compared with.
    EXPECT_EQ(db->PersonCount, 2);
    EXPECT_FALSE(PeopleChanged(*db, file));
    AddGroup(*db, "Nova");
    EXPECT_TRUE(PeopleChanged(*db, file));

    // Writing clears the failed load and takes the database as unchanged, both in the state given
    // and not in the program's.
    WritePeopleFile("iny.dat", *db, file);
    EXPECT_EQ(file.failedLoad, "");
    EXPECT_FALSE(PeopleChanged(*db, file));
    EXPECT_EQ(ReadFile("iny.dat"), SerializePeople(*db));
    WriteFile("iny.dat", program.substr(0, kPeopleFileHeadSize));
    EXPECT_TRUE(PeopleFileChangedOutside("iny.dat", file));

    EXPECT_EQ(SerializePeople(PeopleDb), program);
    EXPECT_FALSE(PeopleLoadFailed());
    EXPECT_FALSE(PeopleChanged());
    // The program's own state knows osobne.dat alone, so the change to iny.dat means nothing to
    // it.
    EXPECT_FALSE(PeopleFileChangedOutside("iny.dat"));
    EXPECT_FALSE(PeopleFileChangedOutside("osobne.dat"));
}

TEST_F(PeopleEdits, ANewPeopleFileNameIsCheckedAgainstWhatItWouldReplace)
{
    Settings.PeopleFile.assign("osobne.dat");
    WriteFile("osobne.dat", "people");
    WriteFile("nastav.dat", "settings");
    WriteFile("ndata.dat", "names");
    WriteFile("moje.dat", "mine");
    std::filesystem::create_directory("ina");
    WriteFile("ina/nastav.dat", "elsewhere");
    // The link's own name is harmless, so the check has to follow it to see the settings file.
    std::filesystem::create_symlink("nastav.dat", "odkaz.dat");
    // The target does not exist, so asking whether the file exists would say no, while the name is
    // in fact taken.
    std::filesystem::create_symlink("nikde.dat", "prazdny-odkaz.dat");
    // No backup exists yet either; what counts is that the link leads to a name ending in .bak.
    std::filesystem::create_symlink("osobne.dat.bak", "zaloha.dat");
    struct Row {
        const char* name;
        const char* file;
        NewPeopleFile expected;
    };
    // A program file is reported before an existing one: nastav.dat exists and gives ProgramFile.
    // The settings file's name counts in the program's folder, so ina/nastav.dat is just an
    // existing file, while the lock's name and the suffix .tmp- with digits are refused in another
    // folder too. A suffix needs a name before it, and a letter among the digits makes it an
    // ordinary name.
    const Row rows[] = {
        {"no name", "", NewPeopleFile::Empty},
        {"a name nothing has", "nove.dat", NewPeopleFile::Free},
        {"the current people file itself", "./osobne.dat", NewPeopleFile::Free},
        {"another existing file", "moje.dat", NewPeopleFile::ExistingFile},
        {"a link to nowhere is there already", "prazdny-odkaz.dat", NewPeopleFile::ExistingFile},
        {"the settings file", "nastav.dat", NewPeopleFile::ProgramFile},
        {"in other letter case", "NASTAV.Dat", NewPeopleFile::ProgramFile},
        {"the name-day database through the folder's path", "ina/../ndata.dat", NewPeopleFile::ProgramFile},
        {"the great days, not yet there", "wdata.dat", NewPeopleFile::ProgramFile},
        {"the history text", "ReadMe.txt", NewPeopleFile::ProgramFile},
        {"the program's file by another name", "odkaz.dat", NewPeopleFile::ProgramFile},
        {"a file of that name in another folder", "ina/nastav.dat", NewPeopleFile::ExistingFile},
        {"the folder's lock", ".kelmorra.lock", NewPeopleFile::ProgramFile},
        {"the lock of another folder", "ina/.kelmorra.lock", NewPeopleFile::ProgramFile},
        {"the people file's backup", "osobne.dat.bak", NewPeopleFile::ProgramFile},
        {"a backup in capitals", "INY.DAT.BAK", NewPeopleFile::ProgramFile},
        {"a save's temporary file", "ina/iny.dat.tmp-123456789", NewPeopleFile::ProgramFile},
        {"the unsaved changes of an end", "moje.dat.unsaved", NewPeopleFile::ProgramFile},
        {"the sync state", "osobne.dat.sync", NewPeopleFile::ProgramFile},
        {"a link to a backup", "zaloha.dat", NewPeopleFile::ProgramFile},
        {"a name that only looks like a temporary file", "iny.tmp-12a", NewPeopleFile::Free},
        {"no name before the suffix", ".bak", NewPeopleFile::Free},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The current people file is passed along because choosing it again replaces nothing
        // foreign: ./osobne.dat is Free although it exists.
        EXPECT_EQ(CheckNewPeopleFile(row.file, Settings.PeopleFile.view()), row.expected);
    }
}

} // namespace
} // namespace kelmorra::test
