// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The password of a server: the first line that a command prints, or the desktop's Secret Service
// (libsecret). It is never taken from the command line, never printed and never put in an address.
#include <string>

namespace kelmorra::sync {

// Runs `command` through /bin/sh, without input, and gives the first line it prints. A command
// that fails, prints nothing or takes longer than `seconds` raises a SyncError.
std::string PasswordFromCommand(const std::string& command, int seconds = 10);

// The password stored in the Secret Service under service "kelmorra", `url` and `user`, looked up
// without unlocking anything: a locked keyring raises SyncError "keyring locked", and so does no
// Secret Service or no such password, each with its own reason.
std::string PasswordFromKeyring(const std::string& url, const std::string& user);

} // namespace kelmorra::sync
