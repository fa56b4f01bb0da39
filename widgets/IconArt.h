// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drawings behind the program's pictures, as vectors in a 16 x 16 grid (the glyphs) or a
// 64 x 64 grid (the program's icon), each with a normal and a greyed disabled look. Kept apart
// from the windows so that the build can paint them ahead (IconCache.h) without them.
#include "widgets/Glyph.h"

#include <QImage>
#include <QRect>

class QPainter;

// A picture: a Glyph's value, or the program's icon.
constexpr int kAppIconPicture = -1;

// Paints `picture` scaled into the largest square centred in `rect`, antialiased.
void PaintPicture(QPainter& painter, int picture, bool disabled, const QRect& rect);
// The same on a transparent image of `size` (premultiplied ARGB).
QImage PaintPictureImage(int picture, bool disabled, QSize size);
