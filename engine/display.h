#pragma once
// What the engine shows, through an interface the main window implements, so that the engine
// needs no window system. Without a display attached nothing is shown.
#include <cstdint>
#include <string>

namespace kelmorra {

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
