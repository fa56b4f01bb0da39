// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/people.h"

#include "engine/claim.h"
#include "engine/errors.h"
#include "engine/files.h"
#include "engine/folderlock.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmorra {

namespace {
// A people file's bytes saved as every save of one is: the old file kept as NAME.bak, a new one the
// owner's alone.
void WritePeopleBytes(const SystemPath& path, std::string_view bytes)
{
    SaveFileSafely(path, bytes, Backup::Keep, Access::Private);
}

constexpr std::string_view kUnsavedSuffix = ".unsaved";
// Stands behind the database in NAME.unsaved until a start has announced the file. The people
// file's readers stop at the last record and never see it.
constexpr std::string_view kNotYetAnnounced = "\n#kelmorra: not yet announced\n";
} // namespace

std::string PersonDisplayName(const PersonRecord& record)
{
    if (record.ShowNickname != 0)
        return record.Nickname.str();
    return record.FirstName.str() + " " + record.Surname.str();
}

std::string SerializePeople(const PeopleDatabase& db)
{
    const auto* bytes = reinterpret_cast<const char*>(&db);
    return std::string(bytes, kPeopleFileHeadSize + sizeof(PersonRecord) * db.PersonCount);
}

namespace {

// Pulls every length byte of what a load may have written down to its field's width: the group
// names and the records up to the count, a record cut short included.
void ClampLoaded(PeopleDatabase& db)
{
    for (GroupName& name : db.Groups.names)
        name.clampLength();
    for (std::size_t n = 0; n < db.PersonCount; ++n) {
        PersonRecord& record = db.Persons[n];
        record.FirstName.clampLength();
        record.Surname.clampLength();
        record.Nickname.clampLength();
        for (PersonEvent& event : record.Events)
            event.Label.clampLength();
    }
}

} // namespace

void ParsePeople(std::string_view bytes, PeopleDatabase& db)
{
    ByteReader reader(bytes);
    reader.read(&db.PersonCount, 1);
    reader.read(&db.GroupCount, 1);
    if (db.GroupCount > kMaxGroups)
        db.GroupCount = kMaxGroups;
    try {
        reader.read(&db.Groups, sizeof db.Groups);
        for (std::size_t n = 0; n < db.PersonCount; ++n)
            reader.read(&db.Persons[n], sizeof(PersonRecord));
    } catch (...) {
        ClampLoaded(db);
        throw;
    }
    ClampLoaded(db);
}

void ReadPeopleFile(std::string_view cp1250Name, PeopleDatabase& db, PeopleFileState& file)
{
    const std::string name(cp1250Name);
    file.unsavedOfLastRun.clear();
    if (TakeTrailingMark(SystemPath::FromCp1250(UnsavedPeopleFileName(name)), kNotYetAnnounced))
        file.unsavedOfLastRun = UnsavedPeopleFileName(name);
    file.stamp = FileStamp{};
    file.stampName.clear();
    file.refused.clear();
    if (IsProgramFile(name)) {
        file.refused = name;
        file.failedLoad.clear();
        MarkPeopleUnchanged(db, file);
        return;
    }
    const SystemPath path = SystemPath::FromCp1250(name);
    HoldPeopleFileFolder(path, false);
    file.stampName = name;
    // What is in memory after a failed load counts as loaded: the user decides whether it replaces
    // the file (see PeopleFileState::failedLoad).
    try {
        ParsePeople(ReadFileHead(path, kPeopleFileMaxSize, file.stamp), db);
    } catch (const InOutError& error) {
        if (!file.stamp.exists)
            file.stamp = StampFile(path, kPeopleFileMaxSize);
        const bool nothingThere =
            error.code() == InOutError::FileNotFound || error.code() == InOutError::InvalidFilename;
        file.failedLoad = nothingThere ? std::string() : name;
        MarkPeopleUnchanged(db, file);
        throw;
    } catch (...) {
        if (!file.stamp.exists)
            file.stamp = StampFile(path, kPeopleFileMaxSize);
        file.failedLoad = name;
        MarkPeopleUnchanged(db, file);
        throw;
    }
    file.failedLoad.clear();
    MarkPeopleUnchanged(db, file);
}

// The file it replaces stays as NAME.bak: a wrong remove, clear or import followed by a save can
// then still be undone by hand.
void WritePeopleFile(std::string_view cp1250Name, const PeopleDatabase& db, PeopleFileState& file)
{
    // The last guard of the program's own files, whichever way a save came here.
    if (IsProgramFile(cp1250Name))
        throw InOutError(InOutError::AccessDenied);
    const SystemPath path = SystemPath::FromCp1250(cp1250Name);
    HoldPeopleFileFolder(path, true);
    const std::string bytes = SerializePeople(db);
    WritePeopleBytes(path, bytes);
    file.stamp = StampWrittenFile(path, bytes);
    file.stampName = std::string(cp1250Name);
    file.failedLoad.clear();
    MarkPeopleUnchanged(db, file);
}

void WritePeopleFile(const SystemPath& path, const PeopleDatabase& db) { WritePeopleBytes(path, SerializePeople(db)); }

bool PeopleFileChangedOutside(std::string_view cp1250Name, PeopleFileState& file)
{
    const SystemPath path = SystemPath::FromCp1250(cp1250Name);
    if (cp1250Name != file.stampName) {
        // Another name is the same file only when it leads to the very file.
        struct stat st {};
        if (!file.stamp.exists || path.empty() || ::stat(path.c_str(), &st) != 0 ||
            static_cast<std::uint64_t>(st.st_dev) != file.stamp.device ||
            static_cast<std::uint64_t>(st.st_ino) != file.stamp.inode)
            return false;
    }
    return CompareWithStamp(path, file.stamp, kPeopleFileMaxSize) == FileNow::Changed;
}

std::string UnsavedPeopleFileName(std::string_view cp1250Name)
{
    return std::string(cp1250Name) + std::string(kUnsavedSuffix);
}

void WriteUnsavedPeople(std::string_view cp1250Name, const PeopleDatabase& db)
{
    const SystemPath path = SystemPath::FromCp1250(UnsavedPeopleFileName(cp1250Name));
    // A save follows a link to its target, and a link here could lead to the people file itself:
    // the name is the program's, so the link goes and the file takes its place.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::unlink(path.c_str()) != 0)
        throw InOutError::FromErrno(errno);
    // Only its owner may read it, whatever an earlier one allowed.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != 0600)
        ::chmod(path.c_str(), 0600);
    WritePeopleBytes(path, SerializePeople(db) + std::string(kNotYetAnnounced));
}

void NameUnassignedGroup(PeopleDatabase& db) { db.Groups.names[0].assign(kUnassignedGroupName); }

std::uint8_t AppendPerson(PeopleDatabase& db)
{
    if (db.PersonCount >= kMaxPersons)
        return 0;
    return ++db.PersonCount;
}

bool RemovePerson(PeopleDatabase& db, int n)
{
    if (n < 1 || n > db.PersonCount)
        return false;
    db.Persons[n - 1] = db.Persons[db.PersonCount - 1];
    --db.PersonCount;
    return true;
}

void ClearPeople(PeopleDatabase& db) { db.PersonCount = 0; }

bool AddGroup(PeopleDatabase& db, std::string_view name)
{
    if (db.GroupCount >= kMaxGroups)
        return false;
    ++db.GroupCount;
    db.Groups.names[db.GroupCount - 1].assign(name);
    return true;
}

bool RemoveGroup(PeopleDatabase& db, int i)
{
    if (i <= 0 || db.GroupCount == 0)
        return false;
    // The editor's list can be longer than the table (an import does not refill it): a number past
    // the table still takes one group off the end.
    if (static_cast<std::size_t>(i) < kMaxGroups)
        db.Groups.names[i].assign(db.Groups.names[db.GroupCount - 1].view());
    --db.GroupCount;
    return true;
}

namespace {

template <std::size_t N>
void ClearTail(PStr<N>& field)
{
    std::memset(field.text + field.size(), 0, N - field.size());
}

// The file image of `db` with every byte behind a length byte zeroed: those bytes are saved but
// never read, so a name typed over and typed back is no change.
std::string ContentImage(const PeopleDatabase& db)
{
    auto copy = std::make_unique<PeopleDatabase>(db);
    for (GroupName& name : copy->Groups.names)
        ClearTail(name);
    for (std::size_t n = 0; n < copy->PersonCount; ++n) {
        PersonRecord& record = copy->Persons[n];
        ClearTail(record.FirstName);
        ClearTail(record.Surname);
        ClearTail(record.Nickname);
        for (PersonEvent& event : record.Events)
            ClearTail(event.Label);
    }
    return SerializePeople(*copy);
}

} // namespace

bool PeopleChanged(const PeopleDatabase& db, const PeopleFileState& file)
{
    return ContentImage(db) != file.savedImage;
}

void MarkPeopleUnchanged(const PeopleDatabase& db, PeopleFileState& file) { file.savedImage = ContentImage(db); }

namespace {

// The files the program reads by bare name from the current folder.
constexpr std::array<std::string_view, 5> kProgramFiles = {"nastav.dat", "ndata.dat", "wdata.dat", "sdata.dat",
                                                           "readme.txt"};
// What the saves of a people file NAME, and the program's end, make beside it: NAME.bak,
// NAME.unsaved, NAME.sync; NAME.tmp-N follows below.
constexpr std::array<std::string_view, 3> kSideSuffixes = {kBackupSuffix, kUnsavedSuffix, ".sync"};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsSideFileName(std::string_view bare)
{
    for (const std::string_view suffix : kSideSuffixes)
        if (bare.size() > suffix.size() && SameLetters(bare.substr(bare.size() - suffix.size()), suffix))
            return true;
    std::string lower(bare);
    std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
    const auto mark = lower.rfind(kTempMark);
    if (mark == std::string::npos || mark == 0)
        return false;
    return IsTempNumber(std::string_view(lower).substr(mark + kTempMark.size()));
}

// Whether the path, by its own letters, names one of the program's files.
bool NamesProgramFile(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string_view bare =
        slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    if (IsSideFileName(bare) || SameLetters(bare, kLockFileName))
        return true;
    struct stat here {};
    struct stat there {};
    const bool inCurrentFolder =
        ::stat(".", &here) == 0 && ::stat(folder.c_str(), &there) == 0 && SameFile(here, there);
    return inCurrentFolder && std::any_of(kProgramFiles.begin(), kProgramFiles.end(),
                                          [&](std::string_view own) { return SameLetters(bare, own); });
}

} // namespace

bool IsProgramFile(std::string_view cp1250Name)
{
    if (cp1250Name.empty())
        return false;
    const std::string path = SystemPath::FromCp1250(cp1250Name).str();
    if (NamesProgramFile(path))
        return true;
    // The name a link leads to counts too.
    try {
        if (NamesProgramFile(SaveTargetOf(SystemPath(path)).str()))
            return true;
    } catch (const InOutError&) {
        // A circle of links: the load or save then fails with its own error.
    }
    // Another name of the same file.
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0)
        return false;
    for (const std::string_view own : kProgramFiles) {
        struct stat file {};
        if (::stat(std::string(own).c_str(), &file) == 0 && SameFile(file, target))
            return true;
    }
    struct stat lock {};
    return ::stat(kLockFileName, &lock) == 0 && SameFile(lock, target);
}

NewPeopleFile CheckNewPeopleFile(std::string_view name, std::string_view currentCp1250Name)
{
    if (name.empty())
        return NewPeopleFile::Empty;
    if (IsProgramFile(name))
        return NewPeopleFile::ProgramFile;
    const std::string path = SystemPath::FromCp1250(name).str();
    struct stat target {};
    const bool exists = ::stat(path.c_str(), &target) == 0;
    struct stat link {};
    if (!exists && ::lstat(path.c_str(), &link) != 0)
        return NewPeopleFile::Free;
    struct stat current {};
    const std::string currentPath = SystemPath::FromCp1250(currentCp1250Name).str();
    if (exists && !currentPath.empty() && ::stat(currentPath.c_str(), &current) == 0 && SameFile(current, target))
        return NewPeopleFile::Free;
    return NewPeopleFile::ExistingFile;
}

} // namespace kelmorra
