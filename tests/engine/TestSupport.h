// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of the engine tests: a throwaway current directory, file images written byte by byte at
// the offsets of their formats, and a main display that records what it is told.
#include "engine/display.h"
#include "engine/people.h"
#include "engine/state.h"
#include "engine/summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <utime.h>
#include <vector>

namespace kelmorra::test {

// Table rows carry a `name` that says the case; it names the test, and failures print it.
struct RowName {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const
    {
        std::string name;
        for (const unsigned char c : std::string_view(info.param.name))
            name += std::isalnum(c) ? static_cast<char>(c) : '_';
        return name;
    }
};

// A fresh folder that is the current directory while the object lives; removed afterwards.
class TempFolder {
public:
    TempFolder() : m_previous(std::filesystem::current_path())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelmorra-engine-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        m_path = pattern;
        std::filesystem::current_path(m_path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_path;
};

// Every test starts from the engine's start-of-run state, in a folder of its own.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEngineState();
        m_folder.emplace();
    }
    void TearDown() override
    {
        m_folder.reset();
        ResetEngineState();
    }
    const std::filesystem::path& folder() const { return m_folder->path(); }

private:
    std::optional<TempFolder> m_folder;
};

inline void WriteFile(const std::string& name, std::string_view bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + name);
}

inline std::string ReadFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Dates the file's last change `seconds` back.
inline void Age(const std::string& name, int seconds)
{
    const std::time_t then = std::time(nullptr) - seconds;
    const utimbuf times{then, then};
    ASSERT_EQ(::utime(name.c_str(), &times), 0);
}

// The names in a folder, sorted.
inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder = ".")
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file image of a fixed size, filled in at explicit offsets (little-endian numbers).
class ByteImage {
public:
    explicit ByteImage(std::size_t size, std::uint8_t fill = 0) : m_bytes(size, static_cast<char>(fill)) {}

    ByteImage& u8(std::size_t offset, unsigned value)
    {
        m_bytes.at(offset) = static_cast<char>(value & 0xFF);
        return *this;
    }
    ByteImage& u16(std::size_t offset, unsigned value)
    {
        u8(offset, value);
        return u8(offset + 1, value >> 8);
    }
    ByteImage& i32(std::size_t offset, std::int32_t value)
    {
        const auto v = static_cast<std::uint32_t>(value);
        u16(offset, v & 0xFFFF);
        return u16(offset + 2, v >> 16);
    }
    ByteImage& raw(std::size_t offset, std::string_view bytes)
    {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            m_bytes.at(offset + i) = bytes[i];
        return *this;
    }
    ByteImage& fill(std::size_t offset, std::size_t count, std::uint8_t value)
    {
        for (std::size_t i = 0; i < count; ++i)
            u8(offset + i, value);
        return *this;
    }
    // A length-prefixed text: its length byte at `offset`, its characters behind it.
    ByteImage& pstr(std::size_t offset, std::string_view text)
    {
        u8(offset, static_cast<unsigned>(text.size()));
        return raw(offset + 1, text);
    }

    const std::string& bytes() const { return m_bytes; }
    std::size_t size() const { return m_bytes.size(); }
    std::uint8_t at(std::size_t offset) const { return static_cast<std::uint8_t>(m_bytes.at(offset)); }
    void resize(std::size_t size) { m_bytes.resize(size); }

private:
    std::string m_bytes;
};

// ndata.dat: the count, 256 title slots of 21 bytes at 1, a free byte at 5377, 365 day dates of
// 4 bytes at 5378, the name tables of 365 x 21 bytes at 6838, then 255 descriptors of 200 bytes.
namespace ndata {
inline constexpr std::size_t kTitleSlot0 = 1;
inline constexpr std::size_t kSlotSize = 21;
inline constexpr std::size_t kFreeByte = 5377;
inline constexpr std::size_t kDayDates = 5378;
inline constexpr std::size_t kTables = 6838;
inline constexpr std::size_t kTableSize = 365 * 21;
inline constexpr std::size_t kDescriptorSize = 200;
inline constexpr std::size_t kDescriptorBlock = 255 * 200;

inline std::size_t FileSize(std::size_t calendars) { return kTables + kTableSize * calendars + kDescriptorBlock; }
inline std::size_t TitleOffset(std::size_t slot) { return kTitleSlot0 + kSlotSize * slot; }
inline std::size_t EntryOffset(std::size_t calendar, int dayNo)
{
    return kTables + kTableSize * calendar + kSlotSize * static_cast<std::size_t>(dayNo - 1);
}
inline std::size_t DescriptorOffset(std::size_t calendars, std::size_t calendar)
{
    return kTables + kTableSize * calendars + kDescriptorSize * calendar;
}
} // namespace ndata

// One calendar of a fixture database: its title, kind and names by day number; every other day
// holds `others` ("x", nobody, unless told).
struct CalendarFixture {
    CalendarFixture(std::string title_, unsigned kind_ = 1, std::map<int, std::string> names_ = {},
                    std::string others_ = "x")
        : title(std::move(title_)), kind(kind_), names(std::move(names_)), others(std::move(others_))
    {
    }
    std::string title; // Windows-1250
    unsigned kind;
    std::map<int, std::string> names;
    std::string others;
};

// The file image of a name-day database, with the day dates of a common year.
inline ByteImage NameDayImage(const std::vector<CalendarFixture>& calendars, std::string_view blankTitle = "")
{
    const std::size_t n = calendars.size();
    ByteImage image(ndata::FileSize(n));
    image.u8(0, static_cast<unsigned>(n));
    for (std::size_t c = 0; c < n; ++c)
        image.pstr(ndata::TitleOffset(c), calendars[c].title);
    image.pstr(ndata::TitleOffset(n), blankTitle);
    static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int dayNo = 1;
    for (int month = 1; month <= 12; ++month)
        for (int day = 1; day <= kLengths[month - 1]; ++day, ++dayNo)
            image.u8(ndata::kDayDates + 4 * static_cast<std::size_t>(dayNo - 1), static_cast<unsigned>(day))
                .u8(ndata::kDayDates + 4 * static_cast<std::size_t>(dayNo - 1) + 1, static_cast<unsigned>(month));
    for (std::size_t c = 0; c < n; ++c) {
        for (int j = 1; j <= 365; ++j) {
            const auto found = calendars[c].names.find(j);
            image.pstr(ndata::EntryOffset(c, j),
                       found != calendars[c].names.end() ? found->second : calendars[c].others);
        }
        image.u16(ndata::DescriptorOffset(n, c), calendars[c].kind);
    }
    return image;
}

// What the engine told the main window, in order.
class RecordingDisplay : public MainDisplay {
public:
    RecordingDisplay() { AttachMainDisplay(this); }
    ~RecordingDisplay() override
    {
        if (AttachedMainDisplay() == this)
            AttachMainDisplay(nullptr);
    }

    void ShowDate(const std::string& text) override
    {
        calls.push_back("date");
        dates.push_back(text);
    }
    void ShowTime(const std::string& text) override
    {
        calls.push_back("time");
        times.push_back(text);
    }
    void ShowSummary(const SummaryView& summary) override
    {
        calls.push_back("summary");
        summaries.push_back(summary);
    }
    void SetAlphaBlendValue(std::uint8_t value) override { calls.push_back("alpha value " + std::to_string(value)); }
    void SetAlphaBlend(bool on) override { calls.push_back(on ? "alpha on" : "alpha off"); }

    std::vector<std::string> calls;
    std::vector<std::string> dates;
    std::vector<std::string> times;
    std::vector<SummaryView> summaries;
};

// Runs `action` and tells whether it raised `Error` with exactly `message`.
template <typename Error, typename Action>
::testing::AssertionResult Raises(Action&& action, std::string_view message)
{
    try {
        std::forward<Action>(action)();
    } catch (const Error& error) {
        if (error.what() == message)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "raised \"" << error.what() << "\" instead of \"" << message << "\"";
    } catch (const std::exception& error) {
        return ::testing::AssertionFailure() << "raised another kind of error: \"" << error.what() << "\"";
    }
    return ::testing::AssertionFailure() << "raised nothing, expected \"" << message << "\"";
}

// A person's event as the record editor would store it.
inline PersonEvent MakeEvent(unsigned day, unsigned month0, std::string_view label, std::uint8_t enabled = 1,
                             std::uint8_t warnIndex = 0)
{
    PersonEvent event;
    event.Day = static_cast<std::uint8_t>(day);
    event.Month = static_cast<std::uint8_t>(month0);
    event.Label.assign(label);
    event.Enabled = enabled;
    event.WarnIndex = warnIndex;
    return event;
}

inline PersonRecord MakePerson(std::string_view firstName, std::string_view surname)
{
    PersonRecord record;
    record.FirstName.assign(firstName);
    record.Surname.assign(surname);
    return record;
}

// Sets every byte of a record image, padding and text behind the lengths included.
template <typename T>
void FillBytes(T& record, std::uint8_t value)
{
    std::memset(static_cast<void*>(&record), value, sizeof(T));
}

// Every byte of two records of the same type is the same.
template <typename T>
bool SameBytes(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

} // namespace kelmorra::test
