// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's pictures as the build painted them ahead (IconCacheWriter.cpp): the glyphs at 16
// and 32 pixels, normal and disabled, and the program's icon at 16, 32 and 64 pixels. Showing a
// window then copies pixels instead of painting vectors.
#include <QImage>

// `picture` (IconArt.h) at `size` x `size` pixels, premultiplied ARGB; a null image for a size the
// build did not paint.
QImage CachedPicture(int picture, bool disabled, int size);
