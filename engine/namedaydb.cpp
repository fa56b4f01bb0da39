// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/namedaydb.h"

#include "engine/files.h"

namespace kelmorra {

std::string_view NameDayDatabase::CalendarTitle(int i) const noexcept
{
    if (i < 0 || i > calendarCount())
        return {};
    return head.titleSlots[i].view();
}

std::string_view NameDayDatabase::DayNames(int c, int j) const noexcept
{
    // Calendars count from 0 but days from 1, so j = 1 reads element 0. The bound is the number of
    // tables in memory, so a database without tables yields empty text.
    if (c < 0 || static_cast<std::size_t>(c) >= nameTables.size() || j < 1 || j > int{kDaysInTable})
        return {};
    return nameTables[static_cast<std::size_t>(c)][static_cast<std::size_t>(j - 1)].view();
}

DayDate NameDayDatabase::dayDates(int j) const noexcept
{
    if (j < 1 || j > int{kDaysInTable})
        return {};
    return head.dayDates[j - 1];
}

std::uint16_t NameDayDatabase::kind(int c) const noexcept
{
    if (c < 0 || c >= calendarCount())
        return 0;
    return descriptors[static_cast<std::size_t>(c)].kind();
}

std::vector<int> NameDayDatabase::OfferedCalendars() const
{
    std::vector<int> offered;
    // The result holds calendar indexes, not titles, in rising order, and each can be passed on to
    // kind() or DayNames().
    for (int c = 0; c < calendarCount(); ++c)
        if (kind(c) == kOfferedKind)
            offered.push_back(c);
    return offered;
}

std::string NameDayDatabase::Serialize() const
{
    std::string out;
    const auto n = static_cast<std::size_t>(calendarCount());
    out.reserve(sizeof head + n * sizeof(NameTable) + sizeof descriptors);
    // The structures go out as their bytes in memory, so their layout is the file format: a
    // changed member type, order or padding changes the image.
    out.append(reinterpret_cast<const char*>(&head), sizeof head);
    for (std::size_t i = 0; i < n; ++i) {
        const NameTable empty{};
        // Exactly n tables are written whatever nameTables holds: a missing one goes out as an
        // empty table and a surplus one is left out. The descriptors thus start where ReadDatabase
        // looks for them.
        const NameTable& table = i < nameTables.size() ? nameTables[i] : empty;
        out.append(reinterpret_cast<const char*>(table.data()), sizeof table);
    }
    out.append(reinterpret_cast<const char*>(descriptors.data()), sizeof descriptors);
    return out;
}

namespace {

// The database as `reader` delivers it, from the front: ByteReader for an image in memory,
// FileReader for the file itself.
template <typename Reader>
NameDayDatabase ReadDatabase(Reader& reader)
{
    NameDayDatabase db;
    reader.read(&db.head, sizeof db.head);
    // One table more than the count is made, and the loop below leaves that last one unfilled.
    // With 3 calendars there are 4 tables, of which 0 to 2 are read.
    db.nameTables.resize(static_cast<std::size_t>(db.calendarCount()) + 1);
    for (int i = 0; i < db.calendarCount(); ++i)
        reader.read(db.nameTables[static_cast<std::size_t>(i)].data(), sizeof(NameTable));
    reader.read(db.descriptors.data(), sizeof db.descriptors);
    return db;
}

} // namespace

NameDayDatabase NameDayDatabase::Parse(std::string_view bytes)
{
    ByteReader reader(bytes);
    // Memory images and files share this one routine, so a change of layout is made once for both
    // and must be matched in Serialize().
    return ReadDatabase(reader);
}

NameDayDatabase ReadNameDayDatabase(const SystemPath& path)
{
    // Read straight into the tables: the file is the largest the program reads at start-up.
    FileReader reader(path, kNameDayFileMaxSize);
    NameDayDatabase db = ReadDatabase(reader);
    reader.finish();
    return db;
}

} // namespace kelmorra
