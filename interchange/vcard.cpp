// SPDX-License-Identifier: GPL-3.0-or-later
#include "interchange/vcard.h"

#include "engine/errors.h"
#include "engine/namedaydb.h"
#include "engine/namesearch.h"
#include "engine/text.h"
#include "engine/today.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

namespace kelmorra::interchange {

// Turns vCard text into people records. ReadVCards unfolds the text into content lines, parses
// each into a Property and lets a CardBuilder gather the ones of a card into a Contact. AddContact
// makes a PersonRecord of a contact that has a date, and AddRecord appends it unless SamePerson
// finds it there already; UpdateFromContact rewrites a record in place instead. Contacts hold
// UTF-8, records Windows-1250, and StoreName converts names between them. The two file imports
// work on a copy of the database and assign it back last, so an input that throws changes nothing.
VCardError::VCardError(std::size_t line_, const std::string& reason_)
    : std::runtime_error("line " + std::to_string(line_) + ": " + reason_), line(line_), reason(reason_)
{
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBirthdayLabel = "Narodeniny";
constexpr std::string_view kNameDayLabel = "Meniny";
// The labels are Windows-1250 bytes, as the records hold them. UpdateFromContact compares this one
// with the stored label to recognise an anniversary the import made, so with other bytes here it
// would take those events for the user's own and leave them alone.
constexpr std::string_view kAnniversaryLabel = "V\xFDro\xE8ie"; // Výročie
// The record editor's choices for a new record: "týždeň" for the birthday, "4 dni" for the name
// day, and 1980 in the year boxes.
constexpr std::uint8_t kBirthdayWarning = 6;
constexpr std::uint8_t kNameDayWarning = 3;
constexpr std::uint16_t kEditorYear = 1980;

std::string Upper(std::string_view text)
{
    std::string out(text);
    // The cast to unsigned char is needed: bytes of UTF-8 letters can be negative as plain char,
    // and toupper is undefined for those.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// One property after unfolding: "item1.N;CHARSET=UTF-8:value".
struct ContentLine {
    // The number of the first physical line, counted from 1; lines joined on later do not change
    // it, so errors point at where the property begins.
    std::size_t line = 0;
    std::string text;
};

// Where the name and parameters end: the first ":" outside double quotes; npos when none.
std::size_t ValueStart(std::string_view text)
{
    // Quotes matter because a parameter may hold a colon: in N;X="a:b":Novak the colon between a
    // and b is passed over and the one before Novak is returned.
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == ':' && !quoted)
            return i;
    }
    return std::string_view::npos;
}

// Looks at the name and parameters alone, so a value that merely contains the words does not
// count. It finds the encoding both as ENCODING=QUOTED-PRINTABLE and as a bare parameter.
bool IsQuotedPrintable(std::string_view text)
{
    const std::size_t colon = ValueStart(text);
    return colon != std::string_view::npos &&
           Upper(text.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

// Joins folded lines (a line that begins with a space or a tab goes on with the one before it,
// without that character) and the soft line breaks of quoted-printable values (a value ending in
// "=" goes on with the next line whole).
std::vector<ContentLine> Unfold(std::string_view text)
{
    std::vector<ContentLine> lines;
    LineReader reader(text);
    bool softBreak = false;
    for (std::size_t number = 1; !reader.atEnd(); ++number) {
        std::string_view line = reader.next();
        // Some phones end their lines with CR CR LF: every CR before the LF goes.
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Tested before the fold: after a soft break the next line belongs to the value whole, and
        // a leading space there is part of the text. The pop_back drops the "=" that marked the
        // break.
        if (softBreak && !lines.empty()) {
            lines.back().text.pop_back();
            lines.back().text += line;
        } else if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
            lines.back().text += line.substr(1);
        } else {
            // An empty line is kept as a line of its own; ParseProperty later turns it down
            // because it has no colon.
            lines.push_back({number, std::string(line)});
        }
        // Judged on the joined line, not the physical one, since a continuation has no header of
        // its own. "N;ENCODING=QUOTED-PRINTABLE:Nov=" followed by "=C3=A1k=" and "ova" thus goes
        // on twice and ends as "Nov=C3=A1kova".
        softBreak = !lines.empty() && !lines.back().text.empty() && lines.back().text.back() == '=' &&
                    IsQuotedPrintable(lines.back().text);
    }
    return lines;
}

struct Property {
    std::string group;                                       // upper case: "ITEM1" of "item1.X-ABDATE"
    std::string name;                                        // upper case, without its group
    std::vector<std::pair<std::string, std::string>> params; // upper-case names
    std::string value;

    // The first parameter of that name wins, and a missing one gives an empty string, the same as
    // one that is there but empty. The key must be in upper case.
    std::string param(std::string_view key) const
    {
        for (const auto& [name_, value_] : params)
            if (name_ == key)
                return value_;
        return {};
    }
};

// Splits at `separator` outside double quotes.
std::vector<std::string_view> SplitOutsideQuotes(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == separator && !quoted) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // The rest after the last separator is pushed even when empty, so the result has at least one
    // part and ParseProperty may read parts[0] unchecked.
    parts.push_back(text.substr(start));
    return parts;
}

// Gives nullopt for a line without a colon outside quotes. The value stays undecoded here; RawText
// decodes it when it is wanted. "item1.TEL;WORK;CHARSET=utf-8:12" gives group ITEM1, name TEL, the
// parameters TYPE=WORK and CHARSET=utf-8, and value "12": parameter values keep their case.
std::optional<Property> ParseProperty(std::string_view text)
{
    const std::size_t colon = ValueStart(text);
    if (colon == std::string_view::npos)
        return std::nullopt;
    Property property;
    property.value = std::string(text.substr(colon + 1));
    const std::vector<std::string_view> parts = SplitOutsideQuotes(text.substr(0, colon), ';');
    std::string_view name = Trim(parts[0]);
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
        property.group = Upper(name.substr(0, dot));
        name.remove_prefix(dot + 1);
    }
    property.name = Upper(name);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string_view part = Trim(parts[i]);
        const std::size_t equals = part.find('=');
        std::string key = Upper(Trim(part.substr(0, equals)));
        // With no "=" the whole part becomes the value, and the key computed above is replaced
        // below.
        std::string_view value = equals == std::string_view::npos ? part : Trim(part.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (equals == std::string_view::npos) {
            // vCard 2.1 names bare values: "TEL;WORK", "N;QUOTED-PRINTABLE".
            const std::string bare = Upper(value);
            key = bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" || bare == "7BIT" ? "ENCODING"
                                                                                                     : "TYPE";
        }
        property.params.emplace_back(std::move(key), std::string(value));
    }
    return property;
}

std::string DecodeQuotedPrintable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Decodes an "=" only when two hex digits follow; otherwise it stays as an ordinary
        // character. "=C3" gives 12 * 16 + 3 = 195, a single byte, so a UTF-8 letter takes two
        // such groups and is whole again only in the finished string.
        if (text[i] == '=' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Text from one character set to another, through the C library's converters; nullopt for an
// unknown set or bytes that do not belong to it.
std::optional<std::string> ConvertText(std::string_view text, const char* from, const char* to)
{
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // Four bytes of output for one of input, and a few spare. If that were still too little, iconv
    // would fail and the result would be nullopt, not a shortened text.
    std::string out(text.size() * 4 + 4, '\0');
    // iconv takes a pointer to non-const char, though it does not write to the input.
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outAt = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = iconv(converter, &in, &inLeft, &outAt, &outLeft);
    iconv_close(converter);
    // Input left over counts as a failure too, so a caller gets the whole text converted or
    // nothing.
    if (done == static_cast<std::size_t>(-1) || inLeft != 0)
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

// Text in a named character set as UTF-8. An unknown set, or bytes that do not belong to it, leave
// the text as it is (read as UTF-8 later).
std::string ToUtf8(const std::string& text, const std::string& charset)
{
    const std::string set = Upper(charset);
    if (set.empty() || set == "UTF-8" || set == "UTF8" || set == "US-ASCII" || set == "ASCII")
        return text;
    if (set == "WINDOWS-1250" || set == "CP1250")
        return Utf8FromCp1250(text);
    return ConvertText(text, set.c_str(), "UTF-8").value_or(text);
}

// The value's text: decoded, in UTF-8, escapes still in place.
std::string RawText(const Property& property)
{
    std::string value = property.value;
    // The order matters: the hex groups spell bytes of the property's character set, so they must
    // be bytes again before ToUtf8 reads them in that set.
    if (Upper(property.param("ENCODING")) == "QUOTED-PRINTABLE")
        value = DecodeQuotedPrintable(value);
    return ToUtf8(value, property.param("CHARSET"));
}

// Splits a value at `separator` where it is not escaped with a backslash, and undoes the escapes
// ("\," "\;" "\\" "\n").
std::vector<std::string> SplitEscaped(std::string_view text, char separator)
{
    // Begins with one empty part, so that even an empty value gives a part and callers may use
    // parts[0] or front().
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            // Unescaping in the same pass as splitting keeps an escaped separator from splitting:
            // "Novak\, ml.;Jan" split at ";" gives "Novak, ml." and "Jan". An escaped line break
            // becomes a space, which keeps a name on one line, and a lone backslash at the very
            // end stays.
            const char next = text[++i];
            parts.back() += next == 'n' || next == 'N' ? ' ' : next;
        } else if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    for (std::string& part : parts)
        part = std::string(Trim(part));
    return parts;
}

// The first readable date wins. One that does not parse leaves the target empty, so a later
// property may still fill it.
void TakeDate(std::optional<ContactDate>& target, const Property& property)
{
    if (target || Upper(property.param("VALUE")) == "TEXT")
        return;
    target = ParseContactDate(RawText(property), property.param("X-APPLE-OMIT-YEAR"));
}

// The label that Apple's and Google's address books give a date of a grouped X-ABDATE for an
// anniversary ("item1.X-ABDATE" with "item1.X-ABLabel").
constexpr std::string_view kAnniversaryDateLabel = "_$!<ANNIVERSARY>!$_";

// Collects one card's properties in whatever order they come. take() is called for each property,
// then finish() once, since it settles what needs the whole card and moves the contact out.
struct CardBuilder {
    Contact contact;
    std::string formattedName;
    bool haveName = false;
    // A label may come after its date in the card, so the pairing by group waits until finish().
    std::vector<Property> labelledDates;                         // X-ABDATE, read once the labels are known
    std::vector<std::pair<std::string, std::string>> dateLabels; // group, upper-case label

    void take(const Property& property)
    {
        if (property.name == "N") {
            const std::vector<std::string> parts = SplitEscaped(RawText(property), ';');
            // An N with neither surname nor first name is passed over and haveName stays false, so
            // a later N, or the formatted name in finish(), can still supply the name.
            if (!haveName && (!parts[0].empty() || (parts.size() > 1 && !parts[1].empty()))) {
                contact.surname = parts[0];
                contact.firstName = parts.size() > 1 ? parts[1] : std::string();
                haveName = true;
            }
        } else if (property.name == "FN") {
            // The first non-empty one is kept. A decoded value may hold real line breaks; what
            // precedes the first is taken.
            if (formattedName.empty())
                formattedName = SplitEscaped(RawText(property), '\n').front();
        } else if (property.name == "NICKNAME") {
            // A card may list several nicknames; "Janko,Johnny" gives "Janko".
            if (contact.nickname.empty())
                contact.nickname = SplitEscaped(RawText(property), ',').front();
        } else if (property.name == "BDAY") {
            TakeDate(contact.birthday, property);
        } else if (property.name == "ANNIVERSARY" || property.name == "X-ANNIVERSARY" ||
                   property.name == "X-MS-ANNIVERSARY" || property.name == "X-EVOLUTION-ANNIVERSARY") {
            TakeDate(contact.anniversary, property);
        } else if (property.name == "X-ABDATE" && !property.group.empty()) {
            labelledDates.push_back(property);
        } else if (property.name == "X-ABLABEL" && !property.group.empty()) {
            dateLabels.emplace_back(property.group, Upper(Trim(RawText(property))));
        } else if (property.name == "UID") {
            if (contact.uid.empty())
                contact.uid = std::string(Trim(RawText(property)));
        }
    }

    Contact finish()
    {
        // Runs after all properties were taken, and TakeDate keeps a date that is already set, so
        // a plain anniversary property has precedence over a labelled one.
        for (const Property& date : labelledDates)
            for (const auto& [group, label] : dateLabels)
                if (group == date.group && label == kAnniversaryDateLabel)
                    TakeDate(contact.anniversary, date);
        if (!haveName) {
            // "Ján Novák": the first word is the first name, the rest the surname.
            const std::string_view name = Trim(formattedName);
            // "Jan Peter Novak" gives "Jan" and "Peter Novak". A single word becomes the first
            // name and leaves the surname empty, because substr up to npos takes it whole.
            const std::size_t space = name.find(' ');
            contact.firstName = std::string(name.substr(0, space));
            contact.surname = space == std::string_view::npos ? std::string() : std::string(Trim(name.substr(space)));
        }
        // The move is written out because contact is a member, which a return would otherwise
        // copy.
        return std::move(contact);
    }
};

// Expects a month from 1 to 12, as it indexes the table with it. Year 0 stands for a date without
// a year and allows 29 February; otherwise the Gregorian rule holds: 2000 has 29 days, 1900 has
// 28.
int DaysIn(int month, int year)
{
    if (month == 2)
        return year == 0 || (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    return MonthLengths[static_cast<std::size_t>(month)];
}

// Empty text is not digits, which lets callers pass the text on to Number.
bool Digits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Does no checking of its own: the text must have passed Digits.
int Number(std::string_view digits)
{
    int value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

// The first hit of `name` in calendar `main` or a later calendar of its title.
std::optional<NameDayHit> MainCalendarHit(const NameDayDatabase& nameDays, std::string_view name, int main)
{
    // Compares titles because calendars of one title belong together here; hits in calendars
    // before the main one do not count even under the same title. The name must be in
    // Windows-1250, as AddContact's path passes it.
    const std::string_view title = nameDays.CalendarTitle(main);
    for (const NameDayHit& hit : FindNameDayHits(nameDays, name))
        if (hit.Calendar >= main && nameDays.CalendarTitle(hit.Calendar) == title)
            return hit;
    return std::nullopt;
}

// A name as the record stores it; counts a name that lost characters or had to be cut.
template <std::size_t N>
void StoreName(PStr<N>& field, const std::string& utf8, bool& cut, bool& replaced)
{
    const std::string text = Cp1250FromUtf8(utf8);
    // A character that Windows-1250 lacks comes back as "?", so more question marks after the
    // conversion than before mean a loss: two Cyrillic letters give 2 against 0. A "?" that was in
    // the name already is on both sides and does not count.
    if (std::count(text.begin(), text.end(), '?') > std::count(utf8.begin(), utf8.end(), '?'))
        replaced = true;
    // Measured after the conversion, as N counts Windows-1250 bytes. Both flags are set here but
    // never cleared, so one pair can gather the outcome of all of a contact's names.
    if (text.size() > N)
        cut = true;
    field.assign(text);
}

// Writes the event with or without a date. The month is stored from 0: 15 April 1985 becomes day
// 15, month 3, year 1985, enabled. Without a date the event is disabled and holds 1 January 1980.
void SetEvent(PersonEvent& event, std::string_view label, const std::optional<ContactDate>& date,
              std::uint8_t warnIndex)
{
    event.Label.assign(label);
    event.Day = static_cast<std::uint8_t>(date ? date->day : 1);
    event.Month = static_cast<std::uint8_t>(date ? date->month - 1 : 0);
    event.Year = static_cast<std::uint16_t>(date ? date->year : kEditorYear);
    event.Enabled = date ? 1 : 0;
    event.WarnIndex = warnIndex;
}

} // namespace

// Reads YYYYMMDD, YYYY-MM-DD, --MMDD and --MM-DD, the last two giving no year; anything else, or a
// day the month does not have, is nullopt. "1985-04-15T00:00:00Z" loses its time, is then 10
// characters long and splits into 1985 and "04-15", so month 4 and day 15.
std::optional<ContactDate> ParseContactDate(std::string_view value, std::string_view omitYear)
{
    value = Trim(value);
    value = value.substr(0, value.find_first_of("Tt"));
    ContactDate date;
    std::string_view monthDay;
    if (value.substr(0, 2) == "--") {
        monthDay = value.substr(2);
    } else if (value.size() == 8 && Digits(value)) {
        date.year = Number(value.substr(0, 4));
        monthDay = value.substr(4);
    } else if (value.size() == 10 && value[4] == '-' && Digits(value.substr(0, 4))) {
        date.year = Number(value.substr(0, 4));
        monthDay = value.substr(5);
    } else {
        return std::nullopt;
    }
    if (monthDay.size() == 5 && monthDay[2] == '-' && Digits(monthDay.substr(0, 2)) && Digits(monthDay.substr(3))) {
        date.month = Number(monthDay.substr(0, 2));
        date.day = Number(monthDay.substr(3));
    } else if (monthDay.size() == 4 && Digits(monthDay)) {
        date.month = Number(monthDay.substr(0, 2));
        date.day = Number(monthDay.substr(2));
    } else {
        return std::nullopt;
    }
    // A year equal to the omit-year parameter is a filler: 1604-02-29 with 1604 to omit becomes 29
    // February without a year. This comes before the range check so that the day is judged as one
    // without a year.
    if (!omitYear.empty() && Digits(omitYear) && Number(omitYear) == date.year)
        date.year = 0;
    // The month is checked first because DaysIn may not be called with one outside 1 to 12.
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > DaysIn(date.month, date.year))
        return std::nullopt;
    return date;
}

// Gives a contact for each outermost card, in the order of the text, or throws VCardError when the
// cards do not pair up or there are none. Lines without a colon and properties outside a card are
// ignored.
std::vector<Contact> ReadVCards(std::string_view text)
{
    // A file in UTF-16 (its byte-order mark says which byte comes first) is read as its UTF-8 text.
    std::string converted;
    // The mark itself is left out of the conversion. The text then views the converted string,
    // which is declared outside this block so that it outlives the loop below.
    if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") {
        const std::optional<std::string> utf8 =
            ConvertText(text.substr(2), text[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE", "UTF-8");
        if (!utf8)
            throw VCardError(1, "not UTF-16 text, though it begins as UTF-16 does");
        converted = *utf8;
        text = converted;
    }
    // Left in place, the mark would become part of the first property's name, and the first BEGIN
    // would not be recognised.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    std::vector<Contact> contacts;
    std::optional<CardBuilder> card;
    int depth = 0;
    bool anyCard = false;
    for (const ContentLine& line : Unfold(text)) {
        const std::optional<Property> property = ParseProperty(line.text);
        if (!property)
            continue;
        const std::string value = Upper(Trim(property->value));
        if (property->name == "BEGIN" && value == "VCARD") {
            // Depth counts cards within cards. The outermost BEGIN starts a contact and its END
            // completes it; BEGIN, BEGIN, N, END, END gives one contact, and that N is skipped
            // because the depth is 2 there, not 1.
            if (depth++ == 0) {
                card.emplace();
                card->contact.line = line.line;
                anyCard = true;
            }
        } else if (property->name == "END" && value == "VCARD") {
            if (depth == 0)
                throw VCardError(line.line, "END:VCARD without BEGIN:VCARD");
            if (--depth == 0) {
                contacts.push_back(card->finish());
                card.reset();
            }
        } else if (depth == 1) {
            card->take(*property);
        }
    }
    // A card still open at the end throws away the contacts read before it too: the caller gets
    // all of the text or an error.
    if (card)
        throw VCardError(card->contact.line, "a vCard that is never ended (no END:VCARD)");
    if (!anyCard)
        throw VCardError(1, "no vCard here (no BEGIN:VCARD)");
    return contacts;
}

// Needs equal first names and surnames and one date to compare: the birthday if both records have
// it enabled, else the anniversary. Different birthdays settle it as false even when the
// anniversaries agree, and with no date enabled in both the answer is false. Nicknames play no
// part.
bool SamePerson(const PersonRecord& a, const PersonRecord& b)
{
    if (a.FirstName.view() != b.FirstName.view() || a.Surname.view() != b.Surname.view())
        return false;
    const auto sameDate = [](const PersonEvent& x, const PersonEvent& y) {
        return x.Day == y.Day && x.Month == y.Month && x.Year == y.Year;
    };
    // A disabled event holds no date, only what the editor put there (1 January 1980).
    for (const std::size_t k : {kBirthdayEvent, kAnniversaryEvent})
        if (a.Events[k].Enabled != 0 && b.Events[k].Enabled != 0)
            return sameDate(a.Events[k], b.Events[k]);
    return false;
}

// Fills a copy of base: what is not set here, such as the year of the name-day event, keeps base's
// value. cut and replaced may be set to true but are not reset, so the caller must start them as
// false.
PersonRecord ContactRecord(const Contact& contact, const NameDayDatabase& nameDays, std::optional<int> nameDayCalendar,
                           const PersonRecord& base, bool& cut, bool& replaced)
{
    PersonRecord record = base;
    StoreName(record.FirstName, contact.firstName, cut, replaced);
    StoreName(record.Surname, contact.surname, cut, replaced);
    StoreName(record.Nickname, contact.nickname, cut, replaced);
    record.ShowNickname = 0;
    record.GroupNo = 1;
    SetEvent(record.Events[kBirthdayEvent], kBirthdayLabel, contact.birthday, kBirthdayWarning);
    PersonEvent& nameDay = record.Events[1];
    nameDay.Label.assign(kNameDayLabel);
    // Day 0 and month 255 stay when no calendar is given or the name has no hit in it; the event
    // is enabled all the same.
    nameDay.Day = 0;
    nameDay.Month = 255; // not looked up, as the editor stores it
    nameDay.Enabled = 1;
    nameDay.WarnIndex = kNameDayWarning;
    if (nameDayCalendar) {
        // Searches with the contact's full first name, not the stored field, which may have been
        // cut.
        if (const auto hit = MainCalendarHit(nameDays, Cp1250FromUtf8(contact.firstName), *nameDayCalendar)) {
            nameDay.Day = hit->Day;
            nameDay.Month = static_cast<std::uint8_t>(hit->Month - 1);
        }
    }
    // Without an anniversary the event is disabled with an empty label, which is the state
    // UpdateFromContact takes as free for one that a card brings later.
    SetEvent(record.Events[kAnniversaryEvent], contact.anniversary ? kAnniversaryLabel : "", contact.anniversary,
             contact.anniversary ? kBirthdayWarning : 0);
    // Clears the remaining events, so that nothing base holds in them gets into the new record.
    for (std::size_t k = kAnniversaryEvent + 1; k < kEventsPerPerson; ++k)
        SetEvent(record.Events[k], "", std::nullopt, 0);
    return record;
}

ContactAdd AddRecord(PeopleDatabase& db, const PersonRecord& record)
{
    ContactAdd result;
    // Looks for the person before looking for room, so a contact that is there already counts as a
    // duplicate even in a full database.
    for (std::size_t n = 0; n < db.PersonCount; ++n)
        if (SamePerson(db.Persons[n], record)) {
            result.outcome = ContactAdd::Duplicate;
            result.record = n;
            return result;
        }
    if (db.PersonCount >= kMaxPersons) {
        result.outcome = ContactAdd::Full;
        return result;
    }
    result.record = db.PersonCount;
    db.Persons[db.PersonCount++] = record;
    result.outcome = ContactAdd::Added;
    return result;
}

ContactAdd AddContact(PeopleDatabase& db, const Contact& contact, const NameDayDatabase& nameDays,
                      std::optional<int> nameDayCalendar)
{
    // A contact with neither date is not added and leaves the database as it was.
    if (!contact.birthday && !contact.anniversary)
        return {};
    bool cut = false;
    bool replaced = false;
    const PersonRecord record = ContactRecord(contact, nameDays, nameDayCalendar, NewRecordBase(db), cut, replaced);
    ContactAdd result = AddRecord(db, record);
    result.cut = cut;
    result.replaced = replaced;
    return result;
}

// Adds contacts one by one to the same database, so a person who comes twice in the list is added
// once and counted as a duplicate the second time.
ContactImport AddContacts(PeopleDatabase& db, const std::vector<Contact>& contacts, const NameDayDatabase& nameDays,
                          std::optional<int> nameDayCalendar)
{
    ContactImport result;
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        const ContactAdd added = AddContact(db, contacts[i], nameDays, nameDayCalendar);
        switch (added.outcome) {
        case ContactAdd::WithoutDate: ++result.withoutDate; break;
        case ContactAdd::Duplicate: ++result.duplicates; break;
        // Stops at the first contact that finds no room and counts it and all after it, without
        // looking at the rest: of 10 contacts, a stop at i = 7 gives 3 not added.
        case ContactAdd::Full: result.notAdded = contacts.size() - i; return result;
        case ContactAdd::Added:
            ++result.added;
            result.cut += added.cut ? 1 : 0;
            result.replaced += added.replaced ? 1 : 0;
            break;
        }
    }
    return result;
}

// Changes names, birthday and anniversary, and leaves the name day, the group and the other events
// as they are. Returns whether any byte of the record differs from before.
bool UpdateFromContact(PersonRecord& record, const Contact& contact)
{
    const PersonRecord before = record;
    bool cut = false;
    bool replaced = false;
    StoreName(record.FirstName, contact.firstName, cut, replaced);
    StoreName(record.Surname, contact.surname, cut, replaced);
    StoreName(record.Nickname, contact.nickname, cut, replaced);
    const auto setDate = [](PersonEvent& event, const std::optional<ContactDate>& date) {
        // A date gone from the card disables the event but leaves the old day, month and year in
        // it.
        event.Enabled = date ? 1 : 0;
        if (!date)
            return;
        event.Day = static_cast<std::uint8_t>(date->day);
        event.Month = static_cast<std::uint8_t>(date->month - 1);
        event.Year = static_cast<std::uint16_t>(date->year);
    };
    setDate(record.Events[kBirthdayEvent], contact.birthday);
    // Event 3 is the anniversary when the import made it so, or when it is free; an event of the
    // user's own there stays.
    PersonEvent& anniversary = record.Events[kAnniversaryEvent];
    const bool free = anniversary.Enabled == 0 && anniversary.Label.empty();
    // An event the import labelled follows the card both ways, and loses its date when the card
    // does. A free one is taken over only when the card brings an anniversary, so that a card
    // without one does not label it.
    if (anniversary.Label == kAnniversaryLabel || (free && contact.anniversary)) {
        if (free) {
            anniversary.Label.assign(kAnniversaryLabel);
            anniversary.WarnIndex = kBirthdayWarning;
        }
        setDate(anniversary, contact.anniversary);
    }
    return std::memcmp(&before, &record, sizeof record) != 0;
}

ContactImport ImportVCardFile(PeopleDatabase& db, const SystemPath& path, const NameDayDatabase& nameDays,
                              std::optional<int> nameDayCalendar)
{
    const std::vector<Contact> contacts = ReadVCards(ReadWholeFile(path, kVCardFileMaxSize));
    // The database is assigned at the end, so an exception on the way leaves the caller's as it
    // was. A full database is no exception: the contacts that fitted are kept.
    auto copy = std::make_unique<PeopleDatabase>(db);
    const ContactImport result = AddContacts(*copy, contacts, nameDays, nameDayCalendar);
    db = *copy;
    return result;
}

namespace {

// The data tool reads every input up to this size.
constexpr std::size_t kInputMaxSize = std::size_t{16} << 20;

// Puts the file's name before the message, which a request of several files needs to tell them
// apart.
std::string ReadNamed(const SystemPath& path, std::size_t maxSize)
{
    try {
        return ReadWholeFile(path, maxSize);
    } catch (const InOutError& e) {
        throw VCardFilesError(path.str() + ": " + e.what());
    }
}

} // namespace

// position counts from 0 among the calendars the database offers, not among all it holds; the
// calendar returned is the database's own index. With 3 offered, 0 to 2 are valid and 3 throws.
OfferedCalendar ReadOfferedCalendar(const SystemPath& path, std::size_t position)
{
    OfferedCalendar chosen;
    try {
        chosen.database = NameDayDatabase::Parse(ReadNamed(path, kInputMaxSize));
    } catch (const InOutError& e) {
        throw VCardFilesError(path.str() + ": " + e.what());
    }
    const std::vector<int> offered = chosen.database.OfferedCalendars();
    if (position >= offered.size())
        throw VCardFilesError(path.str() + ": offers " + std::to_string(offered.size()) + " calendars; --calendar " +
                              std::to_string(position) + " is not one of them");
    chosen.calendar = offered[position];
    return chosen;
}

// Reads all inputs before it touches a copy of the database, so one unreadable file refuses the
// whole request. Contacts keep the order of the files: when two files hold the same person, the
// earlier file's entry is added.
ContactImport AddVCardFiles(PeopleDatabase& db, const VCardFiles& request)
{
    NameDayDatabase nameDays;
    std::optional<int> calendar;
    if (request.nameDays) {
        OfferedCalendar chosen = ReadOfferedCalendar(*request.nameDays, request.calendarPosition);
        nameDays = std::move(chosen.database);
        calendar = chosen.calendar;
    }
    std::vector<Contact> contacts;
    for (const SystemPath& file : request.files) {
        try {
            for (Contact& contact : ReadVCards(ReadNamed(file, kVCardFileMaxSize)))
                contacts.push_back(std::move(contact));
        } catch (const VCardError& e) {
            // Uses the line and the bare reason, as the exception's own text already begins with
            // "line N:". The result has the form file:12: reason.
            throw VCardFilesError(file.str() + ":" + std::to_string(e.line) + ": " + e.reason);
        }
    }
    auto copy = std::make_unique<PeopleDatabase>(db);
    const ContactImport result = AddContacts(*copy, contacts, nameDays, calendar);
    db = *copy;
    return result;
}

std::string ImportSummary(const ContactImport& result)
{
    std::string text = std::to_string(result.added) + " added, " + std::to_string(result.skipped()) + " skipped (" +
                       std::to_string(result.withoutDate) + " without a date, " + std::to_string(result.duplicates) +
                       " already there), " + std::to_string(result.cut) + " cut to fit, " +
                       std::to_string(result.replaced) + " with characters shown as ?";
    // The clause appears only when contacts were left out for want of room; the counts before it
    // are always written, zeros included.
    if (result.full())
        text += ", " + std::to_string(result.notAdded) + " not added: the people file is full (255 records)";
    return text;
}

// The same counts as ImportSummary, in Slovak and spread over lines, as UTF-8 text and not in the
// records' Windows-1250.
std::string ImportMessage(const ContactImport& result)
{
    std::string text = "Pridané kontakty: " + std::to_string(result.added) +
                       "\nVynechané: " + std::to_string(result.skipped()) + " (bez dátumu " +
                       std::to_string(result.withoutDate) + ", už v zozname " + std::to_string(result.duplicates) +
                       ")\nSkrátené mená: " + std::to_string(result.cut) +
                       ", mená so znakom \"?\": " + std::to_string(result.replaced);
    if (result.full())
        text += "\nZoznam je plný (255 záznamov), nepridané kontakty: " + std::to_string(result.notAdded);
    return text;
}

} // namespace kelmorra::interchange
