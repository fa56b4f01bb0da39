// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QtSlovakTranslator.h"

#include <QLibraryInfo>

#include <cstring>

bool QtSlovakTranslator::loadQtCatalogue()
{
    return load(QStringLiteral("qtbase_sk"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

QString QtSlovakTranslator::translate(const char* context, const char* sourceText, const char* disambiguation,
                                      int n) const
{
    // The requested context goes first, so a catalogue that gains QPlatformTheme texts is used
    // directly. A result still empty after the fallback tells Qt that this translator has no text
    // for it.
    QString text = QTranslator::translate(context, sourceText, disambiguation, n);
    if (text.isEmpty() && context && std::strcmp(context, "QPlatformTheme") == 0)
        text = QTranslator::translate("QDialogButtonBox", sourceText, disambiguation, n);
    return text;
}
