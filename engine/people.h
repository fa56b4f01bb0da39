// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The people database and its file: person count, group count, the 32 group names, then 284 bytes
// per record, all little-endian with no signature.
#include "engine/files.h"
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

// The nickname when ShowNickname is set, else first name, a space and surname (Windows-1250).
std::string PersonDisplayName(const PersonRecord& record);

// The file image of a database: 1058 + 284 x PersonCount bytes.
std::string SerializePeople(const PeopleDatabase& db);

// Reads a file image into `db` as far as it goes: counts and groups, then the records one by one.
// A group count above 32 and length bytes above their field's width are pulled down to fit. A
// short image raises "Read beyond end of file" with what was read already in place.
void ParsePeople(std::string_view bytes, PeopleDatabase& db);

// What the program knows of the people file it works on: the database as the file was last loaded
// or saved, the file as it was then and under which name, and what start-up found.
struct PeopleFileState {
    // The content image (see PeopleChanged) of the database at the last load or save; that of an
    // empty database before any.
    std::string savedImage = std::string(kPeopleFileHeadSize, '\0');
    // The people file whose last load failed; empty when it did not.
    std::string failedLoad;
    // The file as it was last loaded or saved, and the name it was loaded or saved under.
    FileStamp stamp;
    std::string stampName;
    // The name of one of the program's own files that a load refused to read; empty when it refused
    // none.
    std::string refused;
    // The NAME.unsaved that an earlier run wrote and no start has announced yet (see
    // UnsavedPeopleFileName), as the last load found it; empty when there is none.
    std::string unsavedOfLastRun;
};

// Reads the people file named `cp1250Name` (Windows-1250, as the settings store it) into `db`, and
// records in `file` the file as it read it (see PeopleFileChangedOutside) and `db` as its content.
// A name of one of the program's own files (IsProgramFile) is not read: `db` stays as it is, and
// `file.refused` names it. First of all it looks for the database an earlier run left in
// NAME.unsaved, and takes its mark off (see WriteUnsavedPeople), so that only one start announces
// it. A file that cannot be read whole raises its error with what was read in `db`, and
// `file.failedLoad` names it (a missing file is no failure); `db` still counts as the file's content.
void ReadPeopleFile(std::string_view cp1250Name, PeopleDatabase& db, PeopleFileState& file);
// Writes `db` to the people file named `cp1250Name`, replacing it safely, and records in `file` the
// file as it wrote it and `db` as its content. A name of one of the program's own files is refused
// with "File access denied" and nothing is written.
void WritePeopleFile(std::string_view cp1250Name, const PeopleDatabase& db, PeopleFileState& file);
// Writes `db` to `path` as every save of a people file does: safely, the old file kept as
// NAME.bak, and a new file readable by its owner alone.
void WritePeopleFile(const SystemPath& path, const PeopleDatabase& db);

// Whether a save under `cp1250Name` would write over the people file as `file` last saw it (the
// same name, or another name of that file) and that file has changed since: written by another
// program, or made where there was none. A file that is gone now is no change (a save loses nothing
// there), and another file is none either.
bool PeopleFileChangedOutside(std::string_view cp1250Name, PeopleFileState& file);

// Where the database goes when it may not be saved over the people file `cp1250Name` while the
// program ends without a question: NAME.unsaved beside it.
std::string UnsavedPeopleFileName(std::string_view cp1250Name);
// Writes `db` to NAME.unsaved: a safe save with a backup of an earlier one, readable by its owner
// only (0600), never through a link (so never over NAME itself). The file is marked as not yet
// announced.
void WriteUnsavedPeople(std::string_view cp1250Name, const PeopleDatabase& db);

// Whether `cp1250Name` names one of the program's own files, which never hold the people database:
// nastav.dat, ndata.dat, wdata.dat, sdata.dat and readme.txt in the current folder (any letter
// case, or any other name of the same file), the folder lock .kelmorra.lock, and the files that the
// saves of a people file make beside it (NAME.bak, NAME.tmp-N, NAME.unsaved, and the sync state
// NAME.sync). A link is judged by the name it leads to as well.
bool IsProgramFile(std::string_view cp1250Name);

// Writes "* nezaradene" into group 0; the bytes behind its twelve characters keep what they held.
void NameUnassignedGroup(PeopleDatabase& db);

// Edits of a people database.
// Appends a record behind the last one and returns its number (1-based), or 0 when all 255 are in
// use. The element keeps the bytes it held until the caller writes the record.
std::uint8_t AppendPerson(PeopleDatabase& db);
// Removes record n: the last record takes its place and the count drops. Returns false, changing
// nothing, when there is no record n.
bool RemovePerson(PeopleDatabase& db, int n);
// Drops every record; the groups and the bytes of the elements stay.
void ClearPeople(PeopleDatabase& db);
// Adds a group named `name` (Windows-1250, cut to 32 characters) behind the last one. Returns
// false, changing nothing, when all 32 groups are in use.
bool AddGroup(PeopleDatabase& db, std::string_view name);
// Deletes group i: the last group's name moves into its place and the count drops. Group 0 stays,
// and nothing changes without groups. Records keep their numbers. Returns whether the table changed.
bool RemoveGroup(PeopleDatabase& db, int i);

// Whether `db` differs from the database as `file` was last loaded or saved: what a save would
// write is compared (but for the unread bytes behind each text's length), so an edit that was undone
// is no change.
bool PeopleChanged(const PeopleDatabase& db, const PeopleFileState& file);
// Takes `db` as it is now for the content of `file`.
void MarkPeopleUnchanged(const PeopleDatabase& db, PeopleFileState& file);

// What a new name for the people file (Windows-1250, as it would be stored) would write over, while
// `currentCp1250Name` is the people file in use.
enum class NewPeopleFile {
    Free,         // no file of that name (a save creates it), or the current people file itself
    Empty,        // no name at all
    ProgramFile,  // one of the program's own files (see IsProgramFile)
    ExistingFile, // another existing file, not the current people file
};
NewPeopleFile CheckNewPeopleFile(std::string_view name, std::string_view currentCp1250Name);

} // namespace kelmorra
