// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's own texts in Slovak: the buttons of message boxes, the file dialogs and the other standard
// windows Qt draws for the program.
#include <QTranslator>

class QtSlovakTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;

    // Loads Qt's Slovak catalogue (qtbase_sk) from Qt's translations folder; false without it.
    bool loadQtCatalogue();

    // Qt asks for the standard buttons' texts ("Cancel", "&Yes", ...) in the context
    // QPlatformTheme, which the Slovak catalogue does not have yet; it still holds them under
    // their older context, QDialogButtonBox, and they are taken from there.
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
};
