#pragma once
// The people database and its file: person count, group count, the 32 group names, then 284 bytes
// per record, all little-endian with no signature.
#include "engine/text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelmorra {

inline constexpr std::size_t kMaxPersons = 255;
inline constexpr std::size_t kMaxGroups = 32;
inline constexpr std::size_t kEventsPerPerson = 6;
// Group 0's name after start-up, whatever the file holds there.
inline constexpr std::string_view kUnassignedGroupName = "* nezaradene";

#pragma pack(push, 1)
struct PersonEvent {
    std::uint8_t Day = 0;
    std::uint8_t Month = 0; // 0 = January ... 11 = December
    std::uint16_t Year = 0;
    PStr<30> Label;
    std::uint8_t Enabled = 0;
    std::uint8_t WarnIndex = 0;
    std::uint8_t reserved = 0;
};

struct PersonRecord {
    PStr<15> FirstName;
    PStr<20> Surname;
    PStr<15> Nickname;
    std::uint8_t ShowNickname = 0;
    std::uint8_t GroupNo = 0; // 0 none, n = group n - 1
    std::uint8_t reserved = 0;
    PersonEvent Events[kEventsPerPerson]; // birthday, name day, four free events
};

using GroupName = PStr<32>;

struct GroupTable {
    GroupName names[kMaxGroups];
};

struct PeopleDatabase {
    std::uint8_t PersonCount = 0;
    std::uint8_t GroupCount = 0;
    GroupTable Groups;
    PersonRecord Persons[kMaxPersons]; // record n is Persons[n - 1]
};
#pragma pack(pop)

static_assert(offsetof(PersonEvent, Year) == 2);
static_assert(offsetof(PersonEvent, Label) == 4);
static_assert(offsetof(PersonEvent, Enabled) == 35);
static_assert(offsetof(PersonEvent, WarnIndex) == 36);
static_assert(sizeof(PersonEvent) == 38);
static_assert(offsetof(PersonRecord, Surname) == 16);
static_assert(offsetof(PersonRecord, Nickname) == 37);
static_assert(offsetof(PersonRecord, ShowNickname) == 53);
static_assert(offsetof(PersonRecord, GroupNo) == 54);
static_assert(offsetof(PersonRecord, Events) == 56);
static_assert(sizeof(PersonRecord) == 284);
static_assert(sizeof(GroupTable) == 1056);
static_assert(offsetof(PeopleDatabase, Groups) == 2);
static_assert(offsetof(PeopleDatabase, Persons) == 1058);

inline constexpr std::size_t kPeopleFileHeadSize = offsetof(PeopleDatabase, Persons);
// The largest people file: the head and 255 records. A longer file's further bytes are never read.
inline constexpr std::size_t kPeopleFileMaxSize = kPeopleFileHeadSize + sizeof(PersonRecord) * kMaxPersons;

extern PeopleDatabase PeopleDb;

// The nickname when ShowNickname is set, else first name, a space and surname (Windows-1250).
std::string PersonDisplayName(const PersonRecord& record);

// The file image of a database: 1058 + 284 x PersonCount bytes.
std::string SerializePeople(const PeopleDatabase& db);

// Reads a file image into `db` as far as it goes: counts and groups, then the records one by one.
// A group count above 32 and length bytes above their field's width are pulled down to fit. A
// short image raises "Read beyond end of file" with what was read already in place.
void ParsePeople(std::string_view bytes, PeopleDatabase& db);

// Reads the file named by Settings.PeopleFile into PeopleDb.
void LoadPeopleFile();
// Writes PeopleDb to the file named by Settings.PeopleFile, replacing it safely.
void SavePeopleFile();

// Writes "* nezaradene" into group 0; the bytes behind its twelve characters keep what they held.
void NameUnassignedGroup();

} // namespace kelmorra
