// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/exchange.h"

#include "engine/files.h"
#include "engine/text.h"

#include <algorithm>
#include <memory>

namespace kelmorra {
namespace {

constexpr std::string_view kYes = "ANO";
constexpr std::string_view kNo = "NIE";

class LineWriter {
public:
    void text(std::string_view s)
    {
        m_out += s;
        m_out += "\r\n";
    }
    void number(unsigned value) { text(std::to_string(value)); }
    void flag(std::uint8_t value) { text(value != 0 ? kYes : kNo); }
    std::string take() { return std::move(m_out); }

private:
    std::string m_out;
};

// The values of an export text, one a line.
class ValueReader {
public:
    explicit ValueReader(std::string_view text) : m_lines(text) {}
    std::string_view text() { return m_lines.next(); }
    // The cast keeps the low eight bits, so 300 would read as 44; word() keeps sixteen in the same
    // way.
    std::uint8_t byte() { return static_cast<std::uint8_t>(StrToInt(text())); }
    std::uint16_t word() { return static_cast<std::uint16_t>(StrToInt(text())); }
    // Only the exact text "ANO" sets a flag; "ano", "1" or an empty line all read as 0.
    std::uint8_t flag() { return text() == kYes ? 1 : 0; }

private:
    LineReader m_lines;
};

} // namespace

// The lines carry no names, so their order is the format: header, person count, four values for
// each person followed by six for each event, then the group count and names. ImportText reads by
// position, and a value added or moved here must be added or moved there too.
std::string ExportText(const PeopleDatabase& db)
{
    LineWriter out;
    out.text(kExportHeader);
    out.number(db.PersonCount);
    for (std::size_t n = 0; n < db.PersonCount; ++n) {
        const PersonRecord& record = db.Persons[n];
        out.text(record.FirstName.view());
        out.text(record.Surname.view());
        out.flag(record.ShowNickname);
        out.number(record.GroupNo);
        for (const PersonEvent& event : record.Events) {
            out.number(event.Day);
            out.number(event.Month);
            out.number(event.Year);
            out.text(event.Label.view());
            out.flag(event.Enabled);
            out.number(event.WarnIndex);
        }
    }
    // The count written is the capped one, so it matches the number of name lines that follow.
    const std::size_t groups = std::min<std::size_t>(db.GroupCount, kMaxGroups);
    out.number(static_cast<unsigned>(groups));
    for (std::size_t i = 0; i < groups; ++i)
        out.text(db.Groups.names[i].view());
    return out.take();
}

// Fills `db` as it reads, so an exception midway leaves it partly changed; ImportPeople therefore
// passes a copy. Records from the new PersonCount on are not touched.
void ImportText(std::string_view text, PeopleDatabase& db)
{
    ValueReader in(text);
    in.text(); // the header is not checked
    // The count is read as one byte, so at most 255 records follow.
    db.PersonCount = in.byte();
    for (std::size_t n = 0; n < db.PersonCount; ++n) {
        PersonRecord& record = db.Persons[n];
        record.FirstName.assign(in.text());
        record.Surname.assign(in.text());
        record.ShowNickname = in.flag();
        record.GroupNo = in.byte();
        for (PersonEvent& event : record.Events) {
            event.Day = in.byte();
            event.Month = in.byte();
            event.Year = in.word();
            event.Label.assign(in.text());
            event.Enabled = in.flag();
            event.WarnIndex = in.byte();
        }
    }
    // The table has room for 32 names: a longer list gives its first 32.
    db.GroupCount = std::min<std::uint8_t>(in.byte(), kMaxGroups);
    for (std::size_t i = 0; i < db.GroupCount; ++i)
        db.Groups.names[i].assign(in.text());
}

void ExportPeople(const SystemPath& path, const PeopleDatabase& db) { SaveFileSafely(path, ExportText(db)); }

void ImportPeople(const SystemPath& path, PeopleDatabase& db)
{
    const std::string text = ReadWholeFile(path, kExportFileMaxSize);
    // The copy starts from the present data, so whatever the text does not carry keeps its value.
    // `db` is assigned only after the whole text has been read; an exception before that leaves it
    // unchanged.
    auto copy = std::make_unique<PeopleDatabase>(db);
    ImportText(text, *copy);
    db = *copy;
}

} // namespace kelmorra
