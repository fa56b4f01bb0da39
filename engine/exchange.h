#pragma once
// The people database as a text file, one value per line (Windows-1250, CR LF):
// header, person count, 40 lines per record, group count, the group names.
#include "engine/people.h"

#include <string>
#include <string_view>

namespace kelmorra {

inline constexpr std::string_view kExportHeader = "Kelmorra v1.0.x and v1.1.x DATABASE export file";

// The export text of a database.
std::string ExportText(const PeopleDatabase& db);
// Reads an export text into `db`. Nicknames and reserved bytes are not part of the text and keep
// what `db` held. A number line that is not a whole number raises ConvertError; `db` may then be
// partly written.
void ImportText(std::string_view text, PeopleDatabase& db);

// Writes PeopleDb to the file, replacing it safely.
void ExportPeople(const std::string& path);
// Reads the file into PeopleDb. A stopped import (a missing file, a bad number line) leaves
// PeopleDb exactly as it was.
void ImportPeople(const std::string& path);

} // namespace kelmorra
