// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/greatdays.h"

#include "engine/errors.h"
#include "engine/files.h"
#include "engine/today.h"

namespace kelmorra {

namespace {

// The number in the two characters at `pos` (0-based), low 8 bits. A line that ends inside the
// field hands over what it has, which cannot be a valid field.
std::uint16_t NumberField(std::string_view line, std::size_t pos)
{
    // The position is tested first because substr throws std::out_of_range for a start beyond the
    // end. An empty field instead reaches the ConvertError below.
    const std::string_view field = pos < line.size() ? line.substr(pos, 2) : std::string_view{};
    if (field.size() < 2)
        throw ConvertError(field);
    return static_cast<std::uint8_t>(StrToInt(field));
}

GreatDayResult ReadGreatDay(std::string_view line)
{
    GreatDayResult entry;
    entry.day = NumberField(line, 0);
    entry.month = NumberField(line, 3);
    entry.thirdNumber = NumberField(line, 6);
    entry.fourthNumber = NumberField(line, 9);

    std::string name, description;
    bool inDescription = false;
    // Each hyphen is dropped, not just the first: "Abc-de-fg" gives the name "Abc" and the
    // description "defg". A line without one is all name.
    for (std::size_t i = 12; i < line.size(); ++i) {
        if (line[i] == '-')
            inDescription = true;
        else
            (inDescription ? description : name) += line[i];
    }
    entry.name.assign(name);
    entry.description.assign(description);
    return entry;
}

} // namespace

GreatDaySearch SearchGreatDays(std::string_view text, int today)
{
    GreatDaySearch found;
    int past = kNoGreatDay;
    int future = -kNoGreatDay;

    LineReader lines(text);
    while (!lines.atEnd()) {
        const std::string_view line = lines.next();
        if (line.empty() || line.front() == ';')
            continue;

        const GreatDayResult entry = ReadGreatDay(line);
        // Tested only after all four fields have converted, so a malformed number still raises its
        // error on a line that this skips.
        if (entry.month < 1 || entry.month > 12)
            continue;
        // Positive for days gone by, negative for days to come: with today 100, a festival on day
        // 90 gives 10 and one on day 120 gives -20.
        const int h = today - DayOfYear(entry.day, entry.month);
        // Today's festival has h = 0 and counts as the last one. Of several on the same day, the
        // one furthest down the text wins here.
        if (h >= 0 && h <= past) {
            found.last = entry;
            past = h;
        }
        // The strict comparison keeps the first of several festivals on the same day, the opposite
        // of the choice above.
        if (h < 0 && h > future) {
            found.next = entry;
            future = h;
        }
    }

    if (past == kNoGreatDay)
        found.last.description.assign(kNoPastGreatDay);
    found.last.days = past;
    // The sign is turned so that both distances are positive; an untouched start value comes out
    // as 400.
    found.next.days = -future;
    return found;
}

GreatDaySearch ReadGreatDays(const SystemPath& path, int dayOfYear)
{
    return SearchGreatDays(ReadWholeFile(path, kGreatDaysFileMaxSize), dayOfYear);
}

} // namespace kelmorra
