// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the engine shows, through an interface the main window implements, so that the engine
// needs no window system. Without a display attached nothing is shown.
#include <cstdint>
#include <string>
#include <string_view>

namespace kelmorra {

// The main window's captions (Windows-1250), each beside the value it names, in the window's order;
// the data tool's `today` prints the same words.
struct MainCaptions {
    std::string_view today, clock, calendar, names;
    // The great-days panel: its title, then "Posledný:" NAME and "(p." DAYS "dňami)", "Najbližší:"
    // NAME and "(o" DAYS "dní)".
    std::string_view greatDays, last, daysSince, daysSinceEnd, next, daysUntil, daysUntilEnd;
};
inline constexpr MainCaptions kMainCaptions{
    "Dnes je:",
    "Aktu\xE1lny \350as:", // in octal where a letter a-f follows
    "Kalend\xE1r:",
    "Sviatok m\xE1:",
    "Ve\xBEk\xE9 dni",
    "Posledn\xFD:",
    "(p.",
    "d\362ami)",
    "Najbli\x9E\x9A\xED:",
    "(o",
    "dn\xED)",
};

struct SummaryView;

class MainDisplay {
public:
    virtual ~MainDisplay() = default;
    // Texts are Windows-1250.
    virtual void ShowDate(const std::string& text) = 0;
    virtual void ShowTime(const std::string& text) = 0;
    virtual void ShowSummary(const SummaryView& summary) = 0;
    // The main window's transparency: an alpha value 0..255 that counts while blending is on.
    virtual void SetAlphaBlendValue(std::uint8_t value) = 0;
    virtual void SetAlphaBlend(bool on) = 0;
};

// The display that RefreshToday, MainSummary and LoadSettings write to; nullptr detaches.
void AttachMainDisplay(MainDisplay* display) noexcept;
MainDisplay* AttachedMainDisplay() noexcept;

} // namespace kelmorra
