// SPDX-License-Identifier: GPL-3.0-or-later
// The file layer under the conditions a user's folder can hold: things that are not regular files
// where a file is read or saved, read-only files, files far larger than their format, symbolic
// links, the backup of the people file and what killed saves leave behind.
#include "TestSupport.h"

#include "engine/errors.h"
#include "engine/exchange.h"
#include "engine/files.h"
#include "engine/greatdays.h"
#include "engine/namedaydb.h"
#include "engine/people.h"
#include "engine/refresh.h"
#include "engine/settings.h"
#include "engine/today.h"

#include <fcntl.h>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kelmorra::test {
namespace {

class FilesTest : public EngineTest {};

namespace fs = std::filesystem;

// Something at `name` that is not a regular file.
enum class Special { Fifo, Folder, Socket, LinkToDevice };

// The name goes into the trace of a failed check, so a failure in the loop tells which kind of
// entry was at fault.
struct SpecialRow {
    const char* name;
    Special kind;
};

// The ASSERT macros leave the function they stand in, which must therefore return void. A failure
// here ends this helper and is recorded, but the calling test goes on.
void MakeSpecial(Special kind, const std::string& name)
{
    switch (kind) {
    case Special::Fifo: ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0); break;
    case Special::Folder: fs::create_directory(name); break;
    case Special::Socket: {
        // Binding is what creates the entry in the folder. Closing the descriptor does not remove
        // it, so a socket that nobody listens on stays at the name.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
        break;
    }
    case Special::LinkToDevice: fs::create_symlink("/dev/zero", name); break;
    }
}

const SpecialRow kSpecials[] = {
    {"a FIFO", Special::Fifo},
    {"a folder", Special::Folder},
    {"a socket", Special::Socket},
    {"a link to a device", Special::LinkToDevice},
};

// Turns an exception into its text, so that one comparison checks both that the action failed and
// why. An action that succeeds gives a text that matches none of the expected messages.
std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "raised nothing";
}

TEST_F(FilesTest, OnlyRegularFilesAreReadOrReplaced)
{
    for (const SpecialRow& row : kSpecials) {
        SCOPED_TRACE(row.name);
        MakeSpecial(row.kind, "osobne.dat");
        // symlink_status looks at the link itself. For the link to a device the type is "symlink",
        // so the comparison below would notice a save that put a regular file in the link's place.
        const auto typeBefore = fs::symlink_status("osobne.dat").type();
        Settings.PeopleFile.assign("osobne.dat");

        // A FIFO without a writer would block the read for ever; /dev/zero would never end.
        EXPECT_EQ(ErrorOf([] { LoadPeopleFile(Settings.PeopleFile.view()); }), "File access denied");
        EXPECT_EQ(ErrorOf([] { ReadWholeFile(SystemPath("osobne.dat"), 100); }), "File access denied");
        EXPECT_EQ(ErrorOf([] { LoadNameDayDb("osobne.dat"); }), "File access denied");
        // Renaming a new file onto a FIFO, a socket or a link succeeds on Unix, so the system
        // alone would not stop these saves. The refusal has to come from a look at what is there.
        EXPECT_EQ(ErrorOf([] { SavePeopleFile(Settings.PeopleFile.view()); }), "File access denied");
        EXPECT_EQ(ErrorOf([] { ExportPeople(SystemPath("osobne.dat")); }), "File access denied");

        EXPECT_EQ(fs::symlink_status("osobne.dat").type(), typeBefore);
        // A refused save must also leave no temporary file and no backup beside the entry.
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"osobne.dat"});
        // Removes the link and not the device it leads to, and an empty folder as well. The name
        // has to be free again for the next row.
        fs::remove("osobne.dat");
    }
}

// Permission bits do not stop root from writing, and replacing a file by a rename asks for write
// access to the folder, not to the file. The save must therefore read the mode itself and refuse.
TEST_F(FilesTest, AFileItsOwnerMayNotWriteIsNotReplacedEvenBySuperuser)
{
    struct Row {
        const char* name;
        const char* file;
        std::function<void()> save;
    };
    const Row rows[] = {
        {"settings", kSettingsFileName, [] { SaveSettings(); }},
        {"people file", "osobne.dat", [] { SavePeopleFile(Settings.PeopleFile.view()); }},
        {"export", "export.txt", [] { ExportPeople(SystemPath("export.txt")); }},
    };
    // The rows above were built before this, which is fine: the people file's action reads the
    // setting when it runs, not when the table is made.
    Settings.PeopleFile.assign("osobne.dat");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFile(row.file, "old");
        ASSERT_EQ(::chmod(row.file, 0444), 0);

        EXPECT_EQ(ErrorOf(row.save), "File access denied");

        EXPECT_EQ(ReadFile(row.file), "old");
        struct stat st {};
        ASSERT_EQ(::stat(row.file, &st), 0);
        // The mask drops the file type and keeps the permission bits: 0100444 becomes 0444. A save
        // that made the file writable to get its way would show here.
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{row.file});
        fs::remove(row.file);
    }
}

// A file of `size` bytes that takes no room on the disk.
void MakeSparseFile(const std::string& name, off_t size)
{
    // O_TRUNC lets a test use one name for several sizes in turn. ftruncate then extends the empty
    // file with a hole, which reads as zeros.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

TEST_F(FilesTest, AFileLargerThanItsFormatIsRefusedUnread)
{
    const std::string tooLarge = "I/O error " + std::to_string(kFileTooLarge);
    struct Row {
        const char* name;
        const char* file;
        std::size_t largest;
        std::function<void()> load;
    };
    const Row rows[] = {
        {"name-day database", "ndata.dat", kNameDayFileMaxSize, [] { LoadNameDayDb("ndata.dat"); }},
        {"great days", "wdata.dat", kGreatDaysFileMaxSize, [] { LoadGreatDays("wdata.dat", TodayInfo.dayOfYear); }},
        {"import", "export.txt", kExportFileMaxSize, [] { ImportPeople(SystemPath("export.txt")); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // 2 GB of zeros read whole would take as much memory.
        MakeSparseFile(row.file, off_t{2} << 30);
        EXPECT_EQ(ErrorOf(row.load), tooLarge);
        // One byte over the limit is the smallest size that must be refused. A limit that was off
        // by one would pass the 2 GB case above and fail here.
        MakeSparseFile(row.file, static_cast<off_t>(row.largest + 1));
        EXPECT_EQ(ErrorOf(row.load), tooLarge);
        EXPECT_EQ(ErrorOf([&] { ReadWholeFile(SystemPath(row.file), row.largest); }), tooLarge);
        // The limit itself is still allowed. Only ReadWholeFile is asked this time, so the result
        // does not depend on what a loader makes of a file of zeros.
        MakeSparseFile(row.file, static_cast<off_t>(row.largest));
        EXPECT_EQ(ReadWholeFile(SystemPath(row.file), row.largest).size(), row.largest);
    }
}

TEST_F(FilesTest, TheLargestExportIsWithinTheImportsLimit)
{
    // The export is made from this separate object, while the import at the end fills the global
    // PeopleDb, whose count is then checked.
    auto db = std::make_unique<PeopleDatabase>();
    // The counts are narrowed to one byte. A maximum above 255 would wrap here and the export
    // would no longer be the largest one.
    db->PersonCount = static_cast<std::uint8_t>(kMaxPersons);
    db->GroupCount = static_cast<std::uint8_t>(kMaxGroups);
    for (GroupName& name : db->Groups.names)
        name.assign(std::string(GroupName::Width, 'g'));
    for (PersonRecord& record : db->Persons) {
        record = MakePerson(std::string(15, 'f'), std::string(20, 's'));
        // 255 and 65535 are the highest values of one and two unsigned bytes, so in decimal they
        // take the most digits, three and five. Together with names and texts of full length they
        // make the lines as long as they get.
        record.GroupNo = 255;
        for (PersonEvent& event : record.Events) {
            event = MakeEvent(255, 255, std::string(30, 'l'), 1, 255);
            event.Year = 65535;
        }
    }
    const std::string text = ExportText(*db);
    // Equal, not merely within the limit: a change that makes the exported text longer or shorter
    // has to move the constant with it, or the program could refuse its own largest export.
    EXPECT_EQ(text.size(), kExportFileMaxSize);
    WriteFile("export.txt", text);
    EXPECT_NO_THROW(ImportPeople(SystemPath("export.txt")));
    EXPECT_EQ(PeopleDb.PersonCount, kMaxPersons);
}

TEST_F(FilesTest, BinaryFilesAreReadNoFurtherThanTheirLargestImage)
{
    // Bytes after the records are never read, however many there are.
    PeopleDb.PersonCount = 1;
    PeopleDb.Persons[0] = MakePerson("Anna", "Prvá");
    MakeSparseFile("osobne.dat", off_t{2} << 30);
    {
        // Opened without O_TRUNC, so the image overwrites only the start of the sparse file and
        // the length stays 2 GB.
        const int fd = ::open("osobne.dat", O_WRONLY);
        ASSERT_GE(fd, 0);
        const std::string image = SerializePeople(PeopleDb);
        ASSERT_EQ(::write(fd, image.data(), image.size()), static_cast<ssize_t>(image.size()));
        ::close(fd);
    }
    // Emptied so that the person found below can only have come from the file.
    PeopleDb = PeopleDatabase{};
    Settings.PeopleFile.assign("osobne.dat");
    LoadPeopleFile(Settings.PeopleFile.view());
    EXPECT_EQ(PeopleDb.PersonCount, 1);
    EXPECT_EQ(PeopleDb.Persons[0].FirstName.view(), "Anna");
    // Unlike ReadWholeFile, which refuses a file over its limit, ReadFileHead cuts it off there:
    // 10 asked for gives 10 bytes of the 2 GB.
    EXPECT_EQ(ReadFileHead(SystemPath("osobne.dat"), 10).size(), 10u);
    EXPECT_EQ(ReadFileHead(SystemPath("osobne.dat"), kPeopleFileMaxSize).size(), kPeopleFileMaxSize);
}

TEST_F(FilesTest, SymbolicLinksAreFollowedAndKept)
{
    fs::create_directory("data");
    WriteFile("data/table.txt", "old");
    fs::create_symlink("data/table.txt", "link.txt");

    EXPECT_EQ(ReadWholeFile(SystemPath("link.txt"), 100), "old");
    // A rename onto the name of the link would replace the link and leave the old text in its
    // target. The two checks below catch one half of that each.
    SaveFileSafely(SystemPath("link.txt"), "new");

    EXPECT_TRUE(fs::is_symlink("link.txt"));
    EXPECT_EQ(ReadFile("data/table.txt"), "new");
}

TEST_F(FilesTest, ThePeopleFileKeepsItsPreviousImageAsBackup)
{
    Settings.PeopleFile.assign("osobne.dat");
    // The counts change between the saves so that the first two images differ, and the backup
    // shows which of them it holds.
    PeopleDb.GroupCount = 1;
    SavePeopleFile(Settings.PeopleFile.view());
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"osobne.dat"}) << "nothing was replaced yet";

    const std::string first = ReadFile("osobne.dat");
    // A mode with a group bit, so that the check on the backup's mode means something: of 0640
    // only the owner's part, 0600, may reach the backup.
    ASSERT_EQ(::chmod("osobne.dat", 0640), 0);
    PeopleDb.PersonCount = 1;
    PeopleDb.Persons[0] = MakePerson("Boris", "Druhý");
    SavePeopleFile(Settings.PeopleFile.view());
    EXPECT_EQ(ReadFile("osobne.dat.bak"), first);
    const std::string second = ReadFile("osobne.dat");
    EXPECT_EQ(second, SerializePeople(PeopleDb));

    PeopleDb.PersonCount = 0;
    SavePeopleFile(Settings.PeopleFile.view());
    EXPECT_EQ(ReadFile("osobne.dat.bak"), second) << "one generation: the backup is the file just replaced";
    struct stat st {};
    ASSERT_EQ(::stat("osobne.dat.bak", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "the owner's bits of the file it copies";
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"osobne.dat", "osobne.dat.bak"}));

    // The settings and the export are not backed up.
    SaveSettings();
    // Saved twice because the first save may find nothing to replace. Only the second one could
    // leave a backup.
    SaveSettings();
    ExportPeople(SystemPath("export.txt"));
    ExportPeople(SystemPath("export.txt"));
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"export.txt", "nastav.dat", "osobne.dat", "osobne.dat.bak"}));
}

// The permission bits of what a save leaves, with the usual file mask; 0 for no file.
struct ModeRow {
    const char* name;
    std::function<void()> save;
    const char* file;
    // 0 means that the row starts without the file, and 0 for the backup means that none may
    // appear.
    mode_t before;
    mode_t after;
    mode_t backup;
};

TEST_F(FilesTest, TheUsersFilesAreTheirsAloneAndABackupIsNoMoreOpenThanItsFile)
{
    // The usual file mask, whatever the test runner's is.
    struct MaskGuard {
        // umask returns the mask it replaces, which is kept here. The mask belongs to the whole
        // process, so the destructor restores it even when an ASSERT leaves the test early.
        mode_t before;
        ~MaskGuard() { ::umask(before); }
    } const guard{::umask(022)};
    Settings.PeopleFile.assign("osobne.dat");
    const auto people = [] { SavePeopleFile(Settings.PeopleFile.view()); };
    const auto settings = [] { SaveSettings(); };
    const auto exported = [] { ExportPeople(SystemPath("export.txt")); };
    // Where a people file is replaced, the backup's mode is the old mode cut to the owner's bits:
    // 0644 & 0700 and 0660 & 0700 both give 0600, and 0200 stays 0200. The file itself keeps its
    // mode.
    const ModeRow rows[] = {
        {"a new people file", people, "osobne.dat", 0, 0600, 0},
        {"a new settings file", settings, kSettingsFileName, 0, 0600, 0},
        {"a new export, as files usually are", exported, "export.txt", 0, 0644, 0},
        {"an open people file stays open, its backup does not", people, "osobne.dat", 0644, 0644, 0600},
        {"a people file shared with the group", people, "osobne.dat", 0660, 0660, 0600},
        {"a private people file", people, "osobne.dat", 0600, 0600, 0600},
        {"a people file its owner may not read", people, "osobne.dat", 0200, 0200, 0200},
        {"open settings stay open", settings, kSettingsFileName, 0644, 0644, 0},
    };
    for (const ModeRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share file names. A backup left by an earlier row would spoil the rows that
        // expect none.
        for (const std::string& name : FolderEntries())
            fs::remove(name);
        if (row.before != 0) {
            WriteFile(row.file, "old");
            // Set by chmod because the mask applies to a file's creation: 0660 asked for at
            // creation under 022 would come out as 0640.
            ASSERT_EQ(::chmod(row.file, row.before), 0);
        }
        row.save();
        struct stat st {};
        ASSERT_EQ(::stat(row.file, &st), 0);
        EXPECT_EQ(st.st_mode & 07777, row.after);
        const std::string backup = std::string(row.file) + ".bak";
        if (row.backup == 0) {
            EXPECT_FALSE(fs::exists(backup));
        } else {
            ASSERT_EQ(::stat(backup.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, row.backup);
            EXPECT_EQ(ReadFile(backup), "old");
        }
    }
}

TEST_F(FilesTest, ABackupThatIsNotARegularFileStopsTheSave)
{
    Settings.PeopleFile.assign("osobne.dat");
    WriteFile("osobne.dat", "old");
    // A folder cannot be replaced by the backup file. The save has to stop before it touches the
    // people file, or the old content would be lost without a copy.
    fs::create_directory("osobne.dat.bak");
    PeopleDb.GroupCount = 1;

    EXPECT_EQ(ErrorOf([] { SavePeopleFile(Settings.PeopleFile.view()); }), "File access denied");

    EXPECT_EQ(ReadFile("osobne.dat"), "old");
    EXPECT_TRUE(fs::is_directory("osobne.dat.bak"));
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"osobne.dat", "osobne.dat.bak"}));
}

TEST_F(FilesTest, AStartRemovesOnlyTheProgramsOwnOldTemporaryFiles)
{
    SettingsRecord record{};
    ApplyDefaultSettings(record);
    record.PeopleFile.assign("ludia.dat");
    // The settings file is the plain memory image of the record, so the bytes of the struct can be
    // written as they are.
    WriteFile(kSettingsFileName, std::string_view(reinterpret_cast<const char*>(&record), sizeof record));
    WriteFile("ludia.dat", SerializePeople(PeopleDatabase{}));

    // The names to clean up are those of the settings, the people file and its backup, followed by
    // ".tmp-" and digits. Nine digits are still removed, while the ten in the list below are kept.
    const std::vector<std::string> leftovers = {"nastav.dat.tmp-0", "ludia.dat.tmp-123456789", "ludia.dat.bak.tmp-42"};
    const std::vector<std::string> kept = {
        "x.tmp-1",                  // a user's file
        "osobne.dat.tmp-7",         // not the people file named in the settings
        "ludia.dat.tmp-1234567890", // more digits than a save writes
        "ludia.dat.tmp-12a",
        "ludia.dat.tmp-",
        "ludia.dat.tmp-5 ",
        "ludia.dat.tmp-99", // younger than a minute: a save may still be running
    };
    for (const std::string& name : leftovers) {
        WriteFile(name, "left");
        Age(name, 120);
    }
    for (const std::string& name : kept) {
        WriteFile(name, "user's");
        // This name fits the pattern, so its youth is the one reason to keep it. The other names
        // are aged, so that their form alone must save them.
        if (name != "ludia.dat.tmp-99")
            Age(name, 120);
    }
    // Both its name and its age would qualify it for removal; being a folder is what must protect
    // it.
    fs::create_directory("ludia.dat.tmp-77"); // not a file
    Age("ludia.dat.tmp-77", 120);

    // The clean-up happens inside this call. It depends on the settings read there, because they
    // name ludia.dat as the people file.
    LoadSettings();

    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {"ludia.dat", "ludia.dat.tmp-77", kSettingsFileName});
    // The folder's entries are compared in sorted order, and the list above is not sorted.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(), expected);
}

} // namespace
} // namespace kelmorra::test
