// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A seam over the system calls of the file layer, for the test program that links it: the program
// is linked with -Wl,--wrap=CALL for each call below, so that every call of the engine's code goes
// through this seam first, which passes it on unchanged unless a plan is armed. While one is armed
// the seam numbers the calls, fails the one the plan names as the system would, and can make the
// file system lack what some file systems lack (files without a name, swapping two names, hard
// links).
#include <cerrno>
#include <string>
#include <vector>

namespace kelmorra::test::seam {

struct Plan {
    // The call that fails, counted from 1 while the plan is armed; 0 fails none.
    int failCall = 0;
    int error = EIO;
    // The file system cannot make a file without a name (open with O_TMPFILE: EOPNOTSUPP).
    bool noAnonymousFiles = false;
    // The file system cannot swap two names in one step (renameat2 with RENAME_EXCHANGE: EINVAL).
    bool noSwap = false;
    // The file system has no second names for a file (link and linkat: EPERM).
    bool noHardLinks = false;
    // Every other read and write is interrupted (EINTR) before it moves a byte, and the others move
    // at most this many bytes; 0 leaves reads and writes whole.
    std::size_t slowTransfers = 0;
};

// Arms `plan` with a fresh count; Disarm() ends it and returns the names of the calls made while
// it was armed, in order (the failed one marked with a '!' after its name).
void Arm(const Plan& plan);
std::vector<std::string> Disarm();

} // namespace kelmorra::test::seam
