// SPDX-License-Identifier: GPL-3.0-or-later
// The three saves (settings, people file, export) when the write fails part-way: the error carries
// the platform's text, the old file is what it was byte for byte, no temporary file is left and
// the tables in memory are untouched. Each fault is made in a child process, so that a file-size
// limit, a mount or dropped privileges never reach the rest of the tests.
#include "SaveKinds.h"
#include "TestSupport.h"

#include "engine/errors.h"
#include "engine/exchange.h"
#include "engine/files.h"
#include "engine/people.h"
#include "engine/refresh.h"
#include "engine/settings.h"

#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelmorra::test {
namespace {

enum class Fault { FileSizeLimit, FullFileSystem, NoWritePermission };

struct SaveCase {
    const char* name;
    Save save;
    Fault fault;
    const char* message;
};

void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

// The folder the save writes into, inside the test's own folder.
constexpr const char* kFolder = "saves";

std::unique_ptr<PeopleDatabase> People(std::size_t count, std::string_view firstName)
{
    auto db = std::make_unique<PeopleDatabase>();
    db->GroupCount = 2;
    db->Groups.names[0].assign(kUnassignedGroupName);
    db->Groups.names[1].assign("Rodina");
    db->PersonCount = static_cast<std::uint8_t>(count);
    for (std::size_t n = 0; n < count; ++n) {
        PersonRecord& record = db->Persons[n];
        record = MakePerson(firstName, "Priezvisko " + std::to_string(n));
        record.Events[0] = MakeEvent(1 + n % 28, n % 12, "Narodeniny", 1, 6);
    }
    return db;
}

// What the file held before the save: small, and unlike what the save writes.
std::string OldContent(Save save)
{
    switch (save) {
    case Save::Settings: {
        SettingsRecord old;
        old.AlphaValue = 17;
        old.PeopleFile.assign("stare.dat");
        return std::string(reinterpret_cast<const char*>(&old), sizeof old);
    }
    case Save::PeopleFile: return SerializePeople(*People(2, "Star\xFD"));
    case Save::Export: return ExportText(*People(2, "Star\xFD"));
    }
    return {};
}

// The tables the save writes: the settings' defaults and a full people database.
void FillTables()
{
    ApplyDefaultSettings(Settings);
    Settings.AlphaValue = 99;
    Settings.ShowLanguage[0] = 1;
    PeopleDb = *People(kMaxPersons, "Nov\xFD");
}

void RunSave(Save save)
{
    switch (save) {
    case Save::Settings: SaveSettings(); break;
    case Save::PeopleFile: SavePeopleFile(Settings.PeopleFile.view()); break;
    case Save::Export: ExportPeople(SystemPath(FileOf(Save::Export))); break;
    }
}

std::size_t NewSize(Save save)
{
    switch (save) {
    case Save::Settings: return sizeof(SettingsRecord);
    case Save::PeopleFile: return SerializePeople(PeopleDb).size();
    case Save::Export: return ExportText(PeopleDb).size();
    }
    return 0;
}

// A 64 KB file system of the child's own over `folder`, in a mount namespace of its own.
std::string MountSmallFileSystem(const char* folder)
{
    if (::unshare(CLONE_NEWNS) != 0)
        return std::string("skip: no mount namespace of its own (") + std::strerror(errno) + ")";
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder, "tmpfs", 0, "size=64k") != 0)
        return std::string("skip: cannot mount a small tmpfs (") + std::strerror(errno) + ")";
    return {};
}

// Fills the current folder's file system, then frees `leave` bytes of it.
std::string FillFileSystem(std::size_t leave, std::size_t needed)
{
    const int fd = ::open("filler", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return "cannot create the filler file";
    const std::string block(4096, 'f');
    off_t size = 0;
    for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;)
        size += n;
    const bool freed = ::ftruncate(fd, size - std::min(static_cast<off_t>(leave), size)) == 0;
    ::close(fd);
    struct statvfs fs {};
    if (!freed || ::statvfs(".", &fs) != 0)
        return "cannot size the filler file";
    if (fs.f_bavail * fs.f_bsize >= needed)
        return "the file system has room for the whole save";
    return {};
}

std::string DropWritePermission()
{
    if (::chmod(".", 0555) != 0)
        return std::string("cannot take away the write permission: ") + std::strerror(errno);
    // Root writes whatever the permission bits say: the save runs as nobody instead.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        return std::string("skip: running as root and cannot drop to nobody (") + std::strerror(errno) + ")";
    return {};
}

// The child's part: make the fault, save, and report what happened, one item a line: the error's
// text, whether memory is unchanged, whether the old file is whole, the folder's entries. A line
// "skip: ..." or any other single line says why it could not run.
std::string FaultedSave(const SaveCase& c)
{
    const char* file = FileOf(c.save);
    if (c.fault == Fault::FullFileSystem)
        if (std::string problem = MountSmallFileSystem(kFolder); !problem.empty())
            return problem;
    if (::chdir(kFolder) != 0)
        return "cannot enter the folder";
    const std::string old = OldContent(c.save);
    WriteFile(file, old);
    FillTables();
    Settings.PeopleFile.assign(FileOf(Save::PeopleFile));

    std::string problem;
    switch (c.fault) {
    case Fault::FileSizeLimit: {
        IgnoreFileSizeSignal(); // as the program does at start-up
        const rlim_t limit = NewSize(c.save) / 2;
        const rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0)
            problem = "cannot limit the file size";
        break;
    }
    case Fault::FullFileSystem:
        // Room for part of the larger saves, none for the settings' 176 bytes.
        problem = FillFileSystem(c.save == Save::Settings ? 0 : 8192, NewSize(c.save));
        break;
    case Fault::NoWritePermission: problem = DropWritePermission(); break;
    }
    if (!problem.empty())
        return problem;

    const SettingsRecord settingsBefore = Settings;
    const auto peopleBefore = std::make_unique<PeopleDatabase>(PeopleDb);
    std::string message = "raised nothing";
    try {
        RunSave(c.save);
    } catch (const InOutError& error) {
        message = error.what();
    } catch (const std::exception& error) {
        message = std::string("another kind of error: ") + error.what();
    }
    const bool memoryUnchanged = SameBytes(settingsBefore, Settings) && SameBytes(*peopleBefore, PeopleDb);
    std::ostringstream report;
    report << message << '\n' << memoryUnchanged << '\n' << (ReadFile(file) == old) << '\n';
    for (const std::string& entry : FolderEntries())
        if (entry != "filler")
            report << entry << ' ';
    return report.str();
}

// Runs FaultedSave in a child process and returns its report.
std::string InChild(const SaveCase& c)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child < 0)
        return "no child process";
    if (child == 0) {
        ::close(fds[0]);
        std::string report;
        try {
            report = FaultedSave(c);
        } catch (const std::exception& e) {
            report = std::string("the child failed: ") + e.what();
        }
        const bool sent = ::write(fds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child ended with status " + std::to_string(status) + ": " + report;
    return report;
}

class FaultedSaveTest : public EngineTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(FaultedSaveTest, FailsWithThePlatformsTextAndKeepsTheOldFileAndTheTables)
{
    const SaveCase& c = GetParam();
    std::filesystem::create_directory(kFolder);

    const std::string report = InChild(c);
    ::chmod(kFolder, 0755); // so that the test's folder can be removed

    std::istringstream lines(report);
    std::string message, memoryUnchanged, oldFileWhole, entries;
    std::getline(lines, message);
    if (message.starts_with("skip: "))
        GTEST_SKIP() << message.substr(6);
    ASSERT_TRUE(std::getline(lines, memoryUnchanged) && std::getline(lines, oldFileWhole)) << report;
    std::getline(lines, entries);

    EXPECT_EQ(message, c.message);
    EXPECT_EQ(memoryUnchanged, "1") << "the tables in memory changed";
    EXPECT_EQ(oldFileWhole, "1") << "the old file changed";
    EXPECT_EQ(entries, std::string(FileOf(c.save)) + " ") << "something besides the old file is left";
}

INSTANTIATE_TEST_SUITE_P(
    Saves, FaultedSaveTest,
    ::testing::Values(
        SaveCase{"settings over a file size limit", Save::Settings, Fault::FileSizeLimit, "Disk full"},
        SaveCase{"people file over a file size limit", Save::PeopleFile, Fault::FileSizeLimit, "Disk full"},
        SaveCase{"export over a file size limit", Save::Export, Fault::FileSizeLimit, "Disk full"},
        SaveCase{"settings on a full file system", Save::Settings, Fault::FullFileSystem, "Disk full"},
        SaveCase{"people file on a nearly full file system", Save::PeopleFile, Fault::FullFileSystem, "Disk full"},
        SaveCase{"export on a nearly full file system", Save::Export, Fault::FullFileSystem, "Disk full"},
        SaveCase{"settings in a folder without write permission", Save::Settings, Fault::NoWritePermission,
                 "File access denied"},
        SaveCase{"people file in a folder without write permission", Save::PeopleFile, Fault::NoWritePermission,
                 "File access denied"},
        SaveCase{"export in a folder without write permission", Save::Export, Fault::NoWritePermission,
                 "File access denied"}),
    RowName());

} // namespace
} // namespace kelmorra::test
