// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's own pictures, painted as vectors so they stay crisp at every size and scale, each
// with a normal and a disabled look. The sizes the windows use come ready-painted from the build.
#include "widgets/Glyph.h"

#include <QIcon>
#include <QPixmap>

QIcon GlyphIcon(Glyph glyph);

// The program's icon: a calendar leaf.
QIcon AppIcon();
QPixmap AppIconPixmap(int size);
