// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place where the windows turn the engine's text into Qt's and back: Windows-1250 text, and
// file names in the system's encoding.
#include "engine/files.h"

#include <QString>

#include <string>
#include <string_view>

QString ToQString(std::string_view cp1250);
// A character that Windows-1250 cannot hold becomes "?". The bytes 0x81, 0x83, 0x88, 0x90 and 0x98,
// which have no character, travel as U+0081, U+0083, U+0088, U+0090 and U+0098 and come back as
// the same bytes.
std::string FromQString(const QString& text);

// A file name chosen in a window as the engine opens it: in the system's encoding.
kelmorra::SystemPath SystemPathOf(const QString& fileName);
