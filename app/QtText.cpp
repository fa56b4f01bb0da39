/*
 * Converts text between Windows-1250 and QString by way of UTF-8, with explicit lengths, so the
 * input view needs no terminating zero.
 */
#include "app/QtText.h"

#include "engine/text.h"

QString ToQString(std::string_view cp1250)
{
    const std::string utf8 = kelmorra::Utf8FromCp1250(cp1250);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string FromQString(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return kelmorra::Cp1250FromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}
