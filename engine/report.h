// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines of the main window's report and their styles, as plain values.
#include <cstdint>
#include <string>
#include <vector>

namespace kelmorra {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// One line of the report. A line in the box's default style takes the box's own colour and font;
// every other line names its colour, its font height in pixels and its weight.
struct ReportLine {
    std::string text; // Windows-1250
    bool boxDefault = true;
    Rgb color;
    int heightPx = 0;
    bool bold = false;

    friend bool operator==(const ReportLine&, const ReportLine&) = default;
};

// The styles of the report.
ReportLine BoxDefaultLine(std::string text);
ReportLine HeadingLine(std::string text); // black, 10 px, bold
ReportLine TextLine(std::string text);    // black, 10 px, regular
ReportLine NameLine(std::string text);    // red, 12 px, bold
ReportLine MessageLine(std::string text); // black, 10 px, regular
// A line in the style of the report's last line: what the box would carry on with.
ReportLine LineInStyleInForce(const std::vector<ReportLine>& report, std::string text);

} // namespace kelmorra
