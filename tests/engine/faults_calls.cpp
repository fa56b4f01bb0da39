// SPDX-License-Identifier: GPL-3.0-or-later
// The file layer with each of its system calls failing in turn (the seam of SystemCallSeam.h). Every
// save (settings, people file, export) runs once for each of its calls, the first, the second, ...
// failing with an I/O error, until a run reaches its end without the failed call; over no file, a
// file, and a file with a backup; and on file systems that lack files without a name, swapping two
// names, or hard links, so that the save's other ways run too. After every run the file is the old
// one or the new one, whole and with its permission bits; the backup is whole; no temporary file
// and no open descriptor is left. The readers are failed call by call the same way.
#include "SaveKinds.h"
#include "SystemCallSeam.h"
#include "TestSupport.h"

#include "engine/errors.h"
#include "engine/exchange.h"
#include "engine/files.h"
#include "engine/people.h"
#include "engine/refresh.h"
#include "engine/settings.h"

#include <functional>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace kelmorra::test {
namespace {

namespace fs = std::filesystem;

enum class Before { Nothing, File, FileAndBackup };

struct Medium {
    const char* name;
    bool noAnonymousFiles;
    bool noSwap;
    bool noHardLinks;
};

const Medium kMedia[] = {
    {"everything", false, false, false},
    {"no files without a name", true, false, false},
    {"no swapping of names", false, true, false},
    // As a FAT file system: none of the three.
    {"no hard links", true, true, true},
};

struct SaveCase {
    std::string name;
    Save save;
    Before before;
    Medium medium;
};

void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

std::vector<SaveCase> AllSaveCases()
{
    const std::pair<Save, const char*> saves[] = {
        {Save::Settings, "settings"}, {Save::PeopleFile, "people file"}, {Save::Export, "export"}};
    const std::pair<Before, const char*> befores[] = {
        {Before::Nothing, "new"}, {Before::File, "over a file"}, {Before::FileAndBackup, "over a file and backup"}};
    std::vector<SaveCase> cases;
    for (const auto& [save, saveName] : saves)
        for (const auto& [before, beforeName] : befores)
            for (const Medium& medium : kMedia)
                cases.push_back({std::string(saveName) + " " + beforeName + ", " + medium.name, save, before, medium});
    return cases;
}

std::unique_ptr<PeopleDatabase> People(std::size_t count, std::string_view firstName)
{
    auto db = std::make_unique<PeopleDatabase>();
    db->GroupCount = 1;
    db->Groups.names[0].assign(kUnassignedGroupName);
    db->PersonCount = static_cast<std::uint8_t>(count);
    for (std::size_t n = 0; n < count; ++n) {
        db->Persons[n] = MakePerson(firstName, "Priezvisko " + std::to_string(n));
        db->Persons[n].Events[0] = MakeEvent(1 + n % 28, n % 12, "Narodeniny", 1, 6);
    }
    return db;
}

std::string OldContent(Save save)
{
    if (save == Save::Settings) {
        SettingsRecord old;
        old.AlphaValue = 17;
        return std::string(reinterpret_cast<const char*>(&old), sizeof old);
    }
    const auto db = People(2, "Star\xFD");
    return save == Save::PeopleFile ? SerializePeople(*db) : ExportText(*db);
}

// What the save writes: the settings' defaults and a people database of many records, so that a
// copy of the people file takes more than one read.
void FillTables()
{
    ApplyDefaultSettings(Settings);
    Settings.AlphaValue = 99;
    PeopleDb = *People(kMaxPersons, "Nov\xFD");
}

std::string NewContent(Save save)
{
    switch (save) {
    case Save::Settings: return std::string(reinterpret_cast<const char*>(&Settings), sizeof Settings);
    case Save::PeopleFile: return SerializePeople(PeopleDb);
    case Save::Export: return ExportText(PeopleDb);
    }
    return {};
}

void RunSave(Save save)
{
    switch (save) {
    case Save::Settings: SaveSettings(); break;
    case Save::PeopleFile: SavePeopleFile(FileOf(Save::PeopleFile)); break;
    case Save::Export: ExportPeople(SystemPath(FileOf(Save::Export))); break;
    }
}

// A file's bytes and permission bits.
struct Image {
    std::string bytes;
    mode_t mode = 0;
    friend bool operator==(const Image&, const Image&) = default;
};

std::optional<Image> Look(const std::string& name)
{
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0)
        return std::nullopt;
    return Image{ReadFile(name), st.st_mode & 07777};
}

void PrintTo(const Image& image, std::ostream* out)
{
    *out << image.bytes.size() << " bytes, mode " << std::oct << image.mode << std::dec;
}

void Put(const std::string& name, const Image& image)
{
    WriteFile(name, image.bytes);
    ASSERT_EQ(::chmod(name.c_str(), image.mode), 0);
}

std::size_t OpenDescriptors()
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

std::string Joined(const std::vector<std::string>& calls)
{
    std::string text;
    for (const std::string& call : calls)
        text += call + ' ';
    return text;
}

// Whether the planned failure came before the run ended.
bool Reached(const std::vector<std::string>& calls)
{
    return std::any_of(calls.begin(), calls.end(), [](const std::string& call) { return call.ends_with('!'); });
}

// Whether `name` was called, failed, lacking or not.
bool Called(const std::vector<std::string>& calls, std::string_view name)
{
    return std::any_of(calls.begin(), calls.end(), [name](std::string_view call) {
        if (call.ends_with('!') || call.ends_with('-'))
            call.remove_suffix(1);
        return call == name;
    });
}

mode_t CreationMask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// One run of a save with its `failCall`-th call failing; returns the calls it made.
struct Outcome {
    std::vector<std::string> calls;
    bool failed = false;
    std::string error;
};

Outcome SaveFailing(Save save, const Medium& medium, int failCall)
{
    Outcome outcome;
    seam::Arm({failCall, EIO, medium.noAnonymousFiles, medium.noSwap, medium.noHardLinks, 0});
    try {
        RunSave(save);
    } catch (const InOutError& error) {
        outcome.failed = true;
        outcome.error = error.what();
    } catch (const std::exception& error) {
        outcome.failed = true;
        outcome.error = std::string("another kind of error: ") + error.what();
    }
    outcome.calls = seam::Disarm();
    return outcome;
}

class SaveCallFaultTest : public EngineTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveCallFaultTest, EveryCallFailingLeavesTheOldOrTheNewFileWholeAndNothingElse)
{
    const SaveCase& c = GetParam();
    const std::string file = FileOf(c.save);
    const std::string backup = file + ".bak";
    const bool keepsBackup = c.save == Save::PeopleFile;
    // The settings and the people file are the user's alone: made 0600, their backup no more.
    const bool isPrivate = c.save != Save::Export;
    FillTables();
    const Image oldFile{OldContent(c.save), 0640};
    const Image oldBackup{"the backup before", 0604};
    const bool hadFile = c.before != Before::Nothing;
    const bool hadBackup = c.before == Before::FileAndBackup;
    const Image newFile{NewContent(c.save), hadFile ? oldFile.mode : ((isPrivate ? 0600 : 0666) & ~CreationMask())};
    const Image oldFileKept{oldFile.bytes, isPrivate ? oldFile.mode & 0600 : oldFile.mode};
    const std::size_t descriptors = OpenDescriptors();

    for (int failCall = 1;; ++failCall) {
        ASSERT_LT(failCall, 200) << "the save never ends";
        for (const std::string& entry : FolderEntries())
            fs::remove(entry);
        if (hadFile)
            Put(file, oldFile);
        if (hadBackup)
            Put(backup, oldBackup);

        const Outcome outcome = SaveFailing(c.save, c.medium, failCall);
        const bool reached = Reached(outcome.calls);
        SCOPED_TRACE("call " + std::to_string(failCall) + " failing; the calls: " + Joined(outcome.calls) +
                     "; the error: " + (outcome.failed ? outcome.error : "none"));

        // The old file unless the save reports success; then the new one.
        const std::optional<Image> target = Look(file);
        if (outcome.failed) {
            EXPECT_TRUE(outcome.error.find("another kind") == std::string::npos);
            EXPECT_EQ(target, hadFile ? std::optional(oldFile) : std::nullopt);
        } else {
            EXPECT_EQ(target, std::optional(newFile));
        }
        // The backup before, or the file the save replaced: never a part of one. The replaced
        // file keeps the bits it had as the file where they could not be narrowed, and where the
        // save failed once the backup was a second name of the file (then it is the file itself,
        // which a failed save leaves as it was).
        const std::optional<Image> kept = Look(backup);
        const bool notNarrowed =
            outcome.failed || std::any_of(outcome.calls.begin(), outcome.calls.end(), [](const std::string& call) {
                return call == "chmod!" || call == "fchmodat!";
            });
        const bool keptOld = keepsBackup && hadFile &&
                             (kept == std::optional(oldFileKept) || (notNarrowed && kept == std::optional(oldFile)));
        const bool keptBefore = hadBackup ? kept == std::optional(oldBackup) : !kept.has_value();
        EXPECT_TRUE(keptOld || keptBefore) << "the backup: " << ::testing::PrintToString(kept);

        std::vector<std::string> expected;
        if (target)
            expected.push_back(file);
        if (kept)
            expected.push_back(backup);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FolderEntries(), expected) << "a temporary file is left";
        EXPECT_EQ(OpenDescriptors(), descriptors) << "a descriptor is left open";
        EXPECT_FALSE(Called(outcome.calls, "umask")) << "the save set the file mask";

        if (!reached) {
            // The run without a failure: the save's other ways ran where the medium asked for them,
            // and the backup is the file it replaced.
            EXPECT_FALSE(outcome.failed);
            if (keepsBackup && hadFile) {
                EXPECT_EQ(kept, std::optional(oldFileKept));
                EXPECT_EQ(Called(outcome.calls, "link"), c.medium.noSwap);
                EXPECT_EQ(Called(outcome.calls, "read"), c.medium.noHardLinks) << "the backup is copied";
            }
            break;
        }
        if (HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveCallFaultTest, ::testing::ValuesIn(AllSaveCases()), RowName());

struct ReadCase {
    const char* name;
    std::function<std::string(const SystemPath&, std::size_t)> read;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

// Reads the file through FileReader in pieces of 30000 bytes.
std::string ReadInPieces(const SystemPath& path, std::size_t size)
{
    constexpr std::size_t kPiece = 30000;
    FileReader reader(path, size);
    std::string bytes(size, '\0');
    for (std::size_t at = 0; at < size; at += kPiece)
        reader.read(bytes.data() + at, std::min(kPiece, size - at));
    reader.finish();
    return bytes;
}

const ReadCase kReads[] = {
    {"ReadWholeFile", [](const SystemPath& path, std::size_t size) { return ReadWholeFile(path, size); }},
    {"ReadFileHead", [](const SystemPath& path, std::size_t size) { return ReadFileHead(path, size); }},
    {"FileReader", ReadInPieces},
};

class ReadCallFaultTest : public EngineTest, public ::testing::WithParamInterface<ReadCase> {};

// The file is larger than one read of the system, so that its loop goes round.
std::string LargeContent()
{
    std::string bytes(200000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

TEST_P(ReadCallFaultTest, EveryCallFailingRaisesOrReadsTheWholeFileAndClosesIt)
{
    const std::string content = LargeContent();
    WriteFile("data.bin", content);
    const std::size_t descriptors = OpenDescriptors();
    for (int failCall = 1;; ++failCall) {
        ASSERT_LT(failCall, 100) << "the read never ends";
        seam::Arm({failCall, EIO, false, false, false, 0});
        std::optional<std::string> read;
        try {
            read = GetParam().read(SystemPath("data.bin"), content.size());
        } catch (const InOutError& error) {
            EXPECT_STREQ(error.what(), "I/O error 5");
        }
        const std::vector<std::string> calls = seam::Disarm();
        SCOPED_TRACE("call " + std::to_string(failCall) + " failing; the calls: " + Joined(calls));
        const bool reached = Reached(calls);
        EXPECT_EQ(OpenDescriptors(), descriptors) << "a descriptor is left open";
        if (!reached) {
            EXPECT_EQ(read, std::optional(content));
            break;
        }
        // Closing a file that was only read loses nothing: the bytes are all there.
        if (calls.back() == "close!")
            EXPECT_EQ(read, std::optional(content));
        else
            EXPECT_FALSE(read.has_value()) << "a failed call was passed over";
        if (HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, ReadCallFaultTest, ::testing::ValuesIn(kReads), RowName());

// Reads and writes that are interrupted before they move a byte, and move few bytes when they are
// not, as on a slow device or under signals: the saves and reads carry on until all is moved.
class SlowTransferTest : public EngineTest {};

TEST_F(SlowTransferTest, InterruptedAndShortReadsAndWritesMoveEveryByte)
{
    FillTables();
    const std::string content = NewContent(Save::PeopleFile);
    WriteFile("osobne.dat", OldContent(Save::PeopleFile));
    for (const Medium& medium : kMedia) {
        SCOPED_TRACE(medium.name);
        const std::string before = ReadFile("osobne.dat");
        seam::Arm({0, EIO, medium.noAnonymousFiles, medium.noSwap, medium.noHardLinks, 97});
        SavePeopleFile("osobne.dat");
        EXPECT_EQ(ReadWholeFile(SystemPath("osobne.dat"), content.size()), content);
        EXPECT_EQ(ReadFileHead(SystemPath("osobne.dat"), content.size()), content);
        EXPECT_EQ(ReadInPieces(SystemPath("osobne.dat"), content.size()), content);
        const std::vector<std::string> calls = seam::Disarm();
        EXPECT_GT(static_cast<std::size_t>(std::count(calls.begin(), calls.end(), "write")), 2 * content.size() / 97)
            << Joined(calls);
        EXPECT_EQ(ReadFile("osobne.dat.bak"), before) << "the backup";
    }
}

} // namespace
} // namespace kelmorra::test
