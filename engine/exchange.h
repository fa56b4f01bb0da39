// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The people database as a text file, one value per line (Windows-1250, CR LF):
// header, person count, 40 lines per record, group count, the group names.
#include "engine/files.h"
#include "engine/people.h"

#include <string>
#include <string_view>

namespace kelmorra {

inline constexpr std::string_view kExportHeader = "Kelmorra v1.0.x and v1.1.x DATABASE export file";

namespace detail {
// A line of `chars` characters and its CR LF.
constexpr std::size_t ExportLine(std::size_t chars) { return chars + 2; }
constexpr std::size_t kByteLine = ExportLine(3);
constexpr std::size_t kFlagLine = ExportLine(3);
constexpr std::size_t kEventLines =
    kByteLine + kByteLine + ExportLine(5) + ExportLine(decltype(PersonEvent::Label)::Width) + kFlagLine + kByteLine;
constexpr std::size_t kRecordLines = ExportLine(decltype(PersonRecord::FirstName)::Width) +
                                     ExportLine(decltype(PersonRecord::Surname)::Width) + kFlagLine + kByteLine +
                                     kEventsPerPerson * kEventLines;
} // namespace detail

// The largest export text: 255 records and 32 group names, every field at full width. A larger
// file is refused unread.
inline constexpr std::size_t kExportFileMaxSize = detail::ExportLine(kExportHeader.size()) + detail::kByteLine +
                                                  kMaxPersons * detail::kRecordLines + detail::ExportLine(2) +
                                                  kMaxGroups * detail::ExportLine(GroupName::Width);

// The export text of a database.
std::string ExportText(const PeopleDatabase& db);
// Reads an export text into `db`. Nicknames and reserved bytes are not part of the text and keep
// what `db` held. A number line that is not a whole number raises ConvertError; `db` may then be
// partly written.
void ImportText(std::string_view text, PeopleDatabase& db);

// Writes `db` to the file, replacing it safely.
void ExportPeople(const SystemPath& path, const PeopleDatabase& db);
// Reads the file into `db`. A stopped import (a missing file, a bad number line) leaves `db`
// exactly as it was.
void ImportPeople(const SystemPath& path, PeopleDatabase& db);

} // namespace kelmorra
