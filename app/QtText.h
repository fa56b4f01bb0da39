#pragma once
// The one place where the windows turn the engine's Windows-1250 text into Qt's and back.
#include <QString>

#include <string>
#include <string_view>

QString ToQString(std::string_view cp1250);
// A character that Windows-1250 cannot hold becomes "?".
std::string FromQString(const QString& text);
