#include "engine/people.h"

#include "engine/files.h"
#include "engine/settings.h"

namespace kelmorra {

PeopleDatabase PeopleDb;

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

void LoadPeopleFile()
{
    ParsePeople(ReadFileHead(SystemPath(Settings.PeopleFile.view()), kPeopleFileMaxSize), PeopleDb);
}

// The file it replaces stays as NAME.bak: a wrong remove, clear or import followed by a save can
// then still be undone by hand.
void SavePeopleFile()
{
    SaveFileSafely(SystemPath(Settings.PeopleFile.view()), SerializePeople(PeopleDb), Backup::Keep);
}

void NameUnassignedGroup() { PeopleDb.Groups.names[0].assign(kUnassignedGroupName); }

} // namespace kelmorra
