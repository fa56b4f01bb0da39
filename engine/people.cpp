#include "engine/people.h"

#include "engine/errors.h"
#include "engine/files.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace kelmorra {

PeopleDatabase PeopleDb;

namespace {
// What PeopleDb held at the last load or save (see ContentImage), an empty database before any.
std::string g_savedImage(kPeopleFileHeadSize, '\0');
// The people file whose last load failed, empty when it did not.
std::string g_failedLoad;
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

void LoadPeopleFile(std::string_view cp1250Name)
{
    const std::string name(cp1250Name);
    // What is in memory after a failed load counts as loaded: the user decides whether it replaces
    // the file (see PeopleLoadFailed).
    try {
        ParsePeople(ReadFileHead(SystemPath::FromCp1250(name), kPeopleFileMaxSize), PeopleDb);
    } catch (const InOutError& error) {
        const bool nothingThere =
            error.code() == InOutError::FileNotFound || error.code() == InOutError::InvalidFilename;
        g_failedLoad = nothingThere ? std::string() : name;
        MarkPeopleUnchanged();
        throw;
    } catch (...) {
        g_failedLoad = name;
        MarkPeopleUnchanged();
        throw;
    }
    g_failedLoad.clear();
    MarkPeopleUnchanged();
}

// The file it replaces stays as NAME.bak: a wrong remove, clear or import followed by a save can
// then still be undone by hand.
void SavePeopleFile(std::string_view cp1250Name)
{
    WritePeopleFile(SystemPath::FromCp1250(cp1250Name), PeopleDb);
    g_failedLoad.clear();
    MarkPeopleUnchanged();
}

void WritePeopleFile(const SystemPath& path, const PeopleDatabase& db)
{
    SaveFileSafely(path, SerializePeople(db), Backup::Keep, Access::Private);
}

void NameUnassignedGroup() { PeopleDb.Groups.names[0].assign(kUnassignedGroupName); }

std::uint8_t AppendPerson()
{
    if (PeopleDb.PersonCount >= kMaxPersons)
        return 0;
    return ++PeopleDb.PersonCount;
}

bool RemovePerson(int n)
{
    PeopleDatabase& db = PeopleDb;
    if (n < 1 || n > db.PersonCount)
        return false;
    db.Persons[n - 1] = db.Persons[db.PersonCount - 1];
    --db.PersonCount;
    return true;
}

void ClearPeople() { PeopleDb.PersonCount = 0; }

bool AddGroup(std::string_view name)
{
    PeopleDatabase& db = PeopleDb;
    if (db.GroupCount >= kMaxGroups)
        return false;
    ++db.GroupCount;
    db.Groups.names[db.GroupCount - 1].assign(name);
    return true;
}

bool RemoveGroup(int i)
{
    PeopleDatabase& db = PeopleDb;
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

// The file image of PeopleDb with every byte behind a length byte zeroed: those bytes are saved
// but never read, so a name typed over and typed back is no change.
std::string ContentImage()
{
    auto copy = std::make_unique<PeopleDatabase>(PeopleDb);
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

bool PeopleChanged() { return ContentImage() != g_savedImage; }

void MarkPeopleUnchanged() { g_savedImage = ContentImage(); }

namespace {

// The files the program reads by bare name from the current folder.
constexpr std::array<std::string_view, 5> kProgramFiles = {"nastav.dat", "ndata.dat", "wdata.dat", "sdata.dat",
                                                           "readme.txt"};

bool SameLetters(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

} // namespace

NewPeopleFile CheckNewPeopleFile(std::string_view name, std::string_view currentCp1250Name)
{
    if (name.empty())
        return NewPeopleFile::Empty;
    const std::string path = SystemPath::FromCp1250(name).str();
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string_view bare =
        slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);

    struct stat here {};
    struct stat there {};
    struct stat target {};
    const bool inCurrentFolder =
        ::stat(".", &here) == 0 && ::stat(folder.c_str(), &there) == 0 && SameFile(here, there);
    const bool exists = ::stat(path.c_str(), &target) == 0;
    for (const std::string_view own : kProgramFiles) {
        if (inCurrentFolder && SameLetters(bare, own))
            return NewPeopleFile::ProgramFile;
        // Another name of the same file: a link, or a path through another folder.
        struct stat file {};
        if (exists && ::stat(std::string(own).c_str(), &file) == 0 && SameFile(file, target))
            return NewPeopleFile::ProgramFile;
    }
    struct stat link {};
    if (!exists && ::lstat(path.c_str(), &link) != 0)
        return NewPeopleFile::Free;
    struct stat current {};
    const std::string currentPath = SystemPath::FromCp1250(currentCp1250Name).str();
    if (exists && !currentPath.empty() && ::stat(currentPath.c_str(), &current) == 0 && SameFile(current, target))
        return NewPeopleFile::Free;
    return NewPeopleFile::ExistingFile;
}

bool PeopleLoadFailed() { return !g_failedLoad.empty(); }

const std::string& FailedPeopleFile() { return g_failedLoad; }

void ResetPeopleTracking()
{
    g_failedLoad.clear();
    MarkPeopleUnchanged();
}

} // namespace kelmorra
