// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/QtText.h"

#include "engine/text.h"

#include <QFile>

namespace {

// The five bytes that Windows-1250 leaves without a character stand for the code points of the
// same number (U+0081 ...) in Qt, so that a text holding one of them is stored back unchanged.
constexpr bool IsUnassignedByte(unsigned char b)
{
    return b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98;
}

QString FromCp1250Run(std::string_view cp1250)
{
    const std::string utf8 = kelmorra::Utf8FromCp1250(cp1250);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToCp1250Run(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    return kelmorra::Cp1250FromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

} // namespace

QString ToQString(std::string_view cp1250)
{
    QString text;
    std::size_t start = 0;
    for (std::size_t i = 0; i < cp1250.size(); ++i) {
        const auto b = static_cast<unsigned char>(cp1250[i]);
        if (!IsUnassignedByte(b))
            continue;
        text += FromCp1250Run(cp1250.substr(start, i - start));
        text += QChar(b);
        start = i + 1;
    }
    if (start == 0)
        return FromCp1250Run(cp1250);
    return text + FromCp1250Run(cp1250.substr(start));
}

std::string FromQString(const QString& text)
{
    std::string cp1250;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c > 0xFF || !IsUnassignedByte(static_cast<unsigned char>(c)))
            continue;
        cp1250 += ToCp1250Run(QStringView(text).mid(start, i - start));
        cp1250 += static_cast<char>(c);
        start = i + 1;
    }
    if (start == 0)
        return ToCp1250Run(text);
    return cp1250 + ToCp1250Run(QStringView(text).mid(start));
}

kelmorra::SystemPath SystemPathOf(const QString& fileName)
{
    return kelmorra::SystemPath(QFile::encodeName(fileName).toStdString());
}
