// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the program's icon as a PNG, painted by the program's own icon code, for the desktop's
// icon theme:  kelmorra-icon-png SIZE OUTPUT.png  (run with QT_QPA_PLATFORM=offscreen at build time)
#include "widgets/Icons.h"

#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool ok = false;
    const int size = args.size() == 3 ? args[1].toInt(&ok) : 0;
    if (!ok || size <= 0) {
        std::fprintf(stderr, "usage: kelmorra-icon-png SIZE OUTPUT.png\n");
        return 2;
    }
    const QImage image = AppIconPixmap(size).toImage();
    if (image.size() != QSize(size, size) || !image.save(args[2], "PNG")) {
        std::fprintf(stderr, "kelmorra-icon-png: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
