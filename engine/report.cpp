// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/report.h"

#include <utility>

namespace kelmorra {

namespace {

// Builds report lines as plain values. A named style is a fixed colour, height and weight passed
// through StyledLine; the box default instead leaves those fields at zero and sets the flag that
// hands the choice to the box. LineInStyleInForce takes its style from the last line already in
// the report.
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};

ReportLine StyledLine(std::string text, Rgb color, int heightPx, bool bold)
{
    return ReportLine{std::move(text), false, color, heightPx, bold};
}

} // namespace

ReportLine BoxDefaultLine(std::string text) { return ReportLine{std::move(text), true, {}, 0, false}; }
ReportLine HeadingLine(std::string text) { return StyledLine(std::move(text), kBlack, 10, true); }
ReportLine TextLine(std::string text) { return StyledLine(std::move(text), kBlack, 10, false); }
ReportLine NameLine(std::string text) { return StyledLine(std::move(text), kRed, 12, true); }
ReportLine MessageLine(std::string text) { return StyledLine(std::move(text), kBlack, 10, false); }

ReportLine LineInStyleInForce(const std::vector<ReportLine>& report, std::string text)
{
    if (report.empty())
        return BoxDefaultLine(std::move(text));
    // A copy, not a reference: callers append the result to this same vector, which may move its
    // lines when it grows.
    ReportLine line = report.back();
    line.text = std::move(text);
    return line;
}

} // namespace kelmorra
