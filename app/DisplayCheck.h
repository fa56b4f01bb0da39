// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Start-up without a window system. Qt ends a program whose platform it cannot open with an abort
// and a core dump; while a DisplayCheck watches the application object being built, the program
// instead prints "kelmorra: no display: " with the platform's reason and exits with status 1.
// Qt's messages of that time are held back and passed on once the platform is open.
class DisplayCheck {
public:
    // `beforeExit` runs before a start without a window system ends (it lets go of what the start
    // claimed already).
    explicit DisplayCheck(void (*beforeExit)() = nullptr);
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    // The platform is open: Qt's messages go their usual way again, the held ones first.
    void Done();

private:
    bool m_watching = true;
};
