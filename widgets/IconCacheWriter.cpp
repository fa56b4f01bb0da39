// SPDX-License-Identifier: GPL-3.0-or-later
// Paints the program's pictures ahead, at the sizes the windows use, and writes them as a C++
// source of pixel tables with the lookup CachedPicture() (IconCache.h):
//   kelmorra-icon-cache OUTPUT.cpp
// The tables hold the pixels as 32-bit words of this machine's byte order, as QImage keeps them.
#include "widgets/IconArt.h"

#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QString>
#include <QTextStream>

#include <cstdio>
#include <vector>

namespace {

struct Entry {
    int picture;
    bool disabled;
    int size;
};

std::vector<Entry> Entries()
{
    std::vector<Entry> entries;
    for (int glyph = static_cast<int>(Glyph::Settings); glyph <= static_cast<int>(Glyph::DeleteGroup); ++glyph)
        for (bool disabled : {false, true})
            for (int size : {16, 32})
                entries.push_back({glyph, disabled, size});
    for (int size : {16, 32, 64})
        entries.push_back({kAppIconPicture, false, size});
    return entries;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelmorra-icon-cache OUTPUT.cpp\n");
        return 2;
    }
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        std::fprintf(stderr, "kelmorra-icon-cache: cannot write %s\n", argv[1]);
        return 1;
    }
    QTextStream out(&file);
    out << "// Made by kelmorra-icon-cache from widgets/IconArt.cpp; do not edit.\n"
           "#include \"widgets/IconCache.h\"\n\n#include <cstdint>\n\nnamespace {\n\n";
    const std::vector<Entry> entries = Entries();
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const Entry& e = entries[n];
        const QImage image = PaintPictureImage(e.picture, e.disabled, QSize(e.size, e.size));
        out << "alignas(16) const std::uint32_t kPixels" << n << "[] = {";
        for (int y = 0; y < e.size; ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            out << "\n   ";
            for (int x = 0; x < e.size; ++x)
                out << " 0x" << QString::number(line[x], 16).rightJustified(8, u'0') << ',';
        }
        out << "\n};\n\n";
    }
    out << "struct Entry {\n    int picture;\n    bool disabled;\n    int size;\n    const std::uint32_t* pixels;\n};\n\n"
           "const Entry kEntries[] = {\n";
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const Entry& e = entries[n];
        out << "    {" << e.picture << ", " << (e.disabled ? "true" : "false") << ", " << e.size << ", kPixels" << n
            << "},\n";
    }
    out << "};\n\n} // namespace\n\n"
           "QImage CachedPicture(int picture, bool disabled, int size)\n{\n"
           "    for (const Entry& e : kEntries) {\n"
           "        if (e.picture == picture && e.disabled == disabled && e.size == size)\n"
           "            return QImage(reinterpret_cast<const uchar*>(e.pixels), size, size, size * 4,\n"
           "                          QImage::Format_ARGB32_Premultiplied);\n"
           "    }\n    return QImage();\n}\n";
    out.flush();
    if (out.status() != QTextStream::Ok || !file.commit()) {
        std::fprintf(stderr, "kelmorra-icon-cache: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
