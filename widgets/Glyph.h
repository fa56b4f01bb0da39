// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's glyphs by name: what the windows ask for (Icons.h) and what is drawn (IconArt.h).

enum class Glyph {
    Settings,
    People,
    About,
    Exit,
    ClearDatabase,
    ExportDatabase,
    ImportDatabase,
    AddGroup,
    DeleteGroup,
};
