// SPDX-License-Identifier: GPL-3.0-or-later
// kelmorra-sync: the people file with CardDAV address books and a CalDAV calendar. Exit status 0
// done, 1 an error (the message says why) or a people file that is full, 2 a bad command line.
#include "engine/errors.h"
#include "engine/files.h"
#include "engine/settings.h"
#include "engine/summary.h"
#include "engine/today.h"
#include "sync/Version.h"
#include "sync/config.h"
#include "sync/http.h"
#include "sync/pull.h"
#include "sync/push.h"
#include "sync/secret.h"
#include "tools/exchange.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

using namespace kelmorra;
using namespace kelmorra::sync;

namespace {

// Kept apart from kDetails because a bad command line prints this part alone on standard error,
// while a request for help prints both, one after the other, on standard output.
const char* const kUsage =
    "Usage: kelmorra-sync pull PEOPLEFILE URL [--user NAME] [--password-command CMD] [--addressbook NAME]\n"
    "                          [--namedays NDATA [--calendar N]]\n"
    "       kelmorra-sync push PEOPLEFILE URL [--user NAME] [--password-command CMD] [--namedays NDATA\n"
    "                          [--calendar N]]\n"
    "       kelmorra-sync run [--folder DIR]\n"
    "Brings the people file of Kelmorra up to the contacts of CardDAV address books (pull) and a CalDAV\n"
    "calendar up to the people's events (push); run does both as sync.conf says.\n";

const char* const kDetails =
    "\npull  URL is an address book, or a server or account root from which the address books are found\n"
    "      (all of them, or the one whose display name --addressbook gives). Cards with a birthday or an\n"
    "      anniversary become records as `kelmorra-data people add-vcard` makes them; a later pull\n"
    "      updates them, adds nobody twice and fetches only the cards that changed. The state is kept in\n"
    "      PEOPLEFILE.sync. Prints one line: added, updated, linked, unchanged, skipped, removed.\n"
    "push  URL is a calendar, or a root from which the calendar home is found; there the calendar\n"
    "      \"Kelmorra\" is used, or made. Every event of `kelmorra-data people ics` is one resource,\n"
    "      put only when it changed; only events this state put are ever deleted.\n"
    "run   Reads ${XDG_CONFIG_HOME:-~/.config}/kelmorra/sync.conf ([carddav] and [caldav]: url, user,\n"
    "      password-command, namedays, calendar) and pulls into the people file of the data folder\n"
    "      (--folder, by default ${XDG_DATA_HOME:-~/.local/share}/kelmorra), then pushes.\n\n"
    "Options:\n"
    "  --user NAME              log in as NAME (Basic authentication, over https or to loopback)\n"
    "  --password-command CMD   the password is the first line CMD prints (10 s); without it, it is\n"
    "                           looked up in the Secret Service (service kelmorra, url, user)\n"
    "  --addressbook NAME       only the address book of this display name\n"
    "  --namedays NDATA         a name-day database: new records get their name day (pull), the\n"
    "                           calendar gets the name days (push)\n"
    "  --calendar N             its main calendar: the Nth offered calendar, from 0 (default 0)\n"
    "  --verbose                prints every request and the status of its answer\n"
    "Plain http is used only with loopback and private addresses, with a warning.\n"
    "Exit status: 0 done, 1 an error or a full people file, 2 bad command line.\n";

// How to reach one server, filled either from the command line or from a section of sync.conf. An
// empty user means no login at all; an empty passwordCommand with a user means the password comes
// from the keyring.
struct Server {
    std::string url;
    std::string user;
    std::string passwordCommand;
};

Credentials Login(const Server& server)
{
    // An address with a password in it is refused before anything is looked up.
    const std::string origin = ParseUrl(server.url).origin();
    if (server.user.empty()) {
        if (!server.passwordCommand.empty())
            throw tool::UsageError("--password-command needs --user");
        return {};
    }
    // Just one of the two password sources is asked: a given command replaces the keyring lookup
    // and does not fall back to it.
    return {server.user,
            server.passwordCommand.empty() ? PasswordFromKeyring(server.url, server.user)
                                           : PasswordFromCommand(server.passwordCommand),
            origin};
}

// Pulls and reports, returning the exit status. Failures inside Pull arrive as exceptions and pass
// through to the caller; a full people file is not one of them, as the pull is then complete and
// saved.
int RunPull(const SystemPath& peopleFile, const Server& server, const std::string& addressBook,
            const tool::NameDayChoice& nameDays, bool verbose, const char* prefix)
{
    // Login finishes before the client exists, so a missing password stops the command before any
    // request. The client's log goes to standard error, which leaves standard output to the
    // summary line.
    HttpClient http(Login(server), verbose, std::cerr);
    const PullOutcome outcome = Pull({peopleFile, server.url, addressBook, nameDays}, http);
    std::cout << prefix << outcome.summary() << std::endl;
    // The cards that did fit are already saved here, and the status is still 1 so that a script
    // notices the rest. Pull keeps the others marked as full in its state and fetches them again
    // once the file has room.
    if (outcome.full > 0) {
        std::cerr << "kelmorra-sync: " << peopleFile.str() << ": the people file is full (255 records); "
                  << outcome.full << " cards were not added\n";
        return 1;
    }
    return 0;
}

// Unlike a pull, a push can hand back an error inside its outcome. The summary is therefore
// printed first and shows what was done before the error, which then makes the status 1.
int RunPush(const SystemPath& peopleFile, const Server& server, const tool::NameDayChoice& nameDays, bool verbose,
            const char* prefix)
{
    HttpClient http(Login(server), verbose, std::cerr);
    const PushOutcome outcome = Push({peopleFile, server.url, nameDays, CurrentDate().year}, http);
    std::cout << prefix << outcome.summary() << std::endl;
    if (!outcome.error.empty()) {
        std::cerr << "kelmorra-sync: " << outcome.error << '\n';
        return 1;
    }
    return 0;
}

// A variable that is set but empty counts as unset. With XDG_DATA_HOME empty and HOME=/home/user
// the result is "/home/user/.local/share/kelmorra".
std::string DataFolder()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/kelmorra";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/kelmorra";
    throw SyncError("neither XDG_DATA_HOME nor HOME is set: give --folder");
}

// The name days of a section: its own database and calendar, else the folder's database and the
// main calendar its settings pick, as the main window picks it.
tool::NameDayChoice SectionNameDays(const ServerSection& section, const std::string& folder,
                                    const SettingsRecord& settings)
{
    // A section without the key falls back to the folder's ndata.dat, but a key with an empty
    // value stays empty and turns name days off.
    const std::string namedays = section.namedays.value_or(folder + "/ndata.dat");
    // Only the fallback database may be absent without complaint. One that the section names goes
    // on to be read, so a wrong path is not silently taken for "no name days".
    if (namedays.empty() || (!section.namedays && !std::filesystem::exists(namedays)))
        return {};
    // An explicit calendar number is put in the form of command-line options, so that sync.conf
    // and the command line share one reader for this choice.
    if (section.calendar) {
        tool::Args args;
        args.options["--namedays"] = {namedays};
        args.options["--calendar"] = {std::to_string(*section.calendar)};
        return tool::ReadNameDayChoice(args);
    }
    tool::NameDayChoice choice;
    try {
        choice.database = NameDayDatabase::Parse(tool::ReadInput(SystemPath(namedays)));
    } catch (const InOutError& e) {
        // The read error does not carry the path here, so it is wrapped in one that names the
        // database.
        throw tool::ToolError(namedays + ": " + e.what());
    }
    choice.calendar = MainCalendarIndex(choice.database, settings.MainCalendar);
    return choice;
}

// Pulls before it pushes, so that the calendar already gets the people who have just come in.
// Either section may be missing, and its step is then skipped; with neither, the status is 0.
int RunConfigured(const tool::Args& args, bool verbose)
{
    args.expectOperands(0, "");
    const std::string folder = args.single("--folder", DataFolder());
    const SyncConfig config = ReadConfig(ConfigPath());

    SettingsRecord settings;
    // The defaults must be in place before the file is read, since a short file overwrites just
    // the leading part of them.
    ApplyDefaultSettings(settings);
    const std::string settingsFile = folder + "/" + kSettingsFileName;
    if (std::filesystem::exists(settingsFile)) {
        // A short file is taken as far as it goes: what it holds stands over the defaults.
        try {
            ReadSettings(SystemPath(settingsFile), settings);
        } catch (const InOutError& e) {
            if (e.code() != InOutError::ReadBeyondEnd)
                throw;
        }
    }
    // The settings hold the file name in code page 1250, so it is converted before it is joined to
    // the folder.
    const SystemPath peopleFile(folder + "/" + SystemPath::FromCp1250(settings.PeopleFile.view()).str());

    int status = 0;
    if (config.carddav) {
        const ServerSection& s = *config.carddav;
        try {
            // The name days are loaded within the try as well, so a bad database fails this pull
            // without stopping the push. The larger status wins: a full people file (1) followed
            // by a good push (0) still ends with 1.
            status = std::max(status, RunPull(peopleFile, {s.url, s.user, s.passwordCommand}, s.addressBook,
                                              SectionNameDays(s, folder, settings), verbose, "pull: "));
        } catch (const std::exception& e) {
            // The calendar still goes out from the people file as it is.
            std::cerr << "kelmorra-sync: pull: " << e.what() << '\n';
            status = 1;
        }
    }
    if (config.caldav) {
        const ServerSection& s = *config.caldav;
        // Nothing comes after the push, so its exceptions are left to main, which prints them and
        // sets the exit status.
        status = std::max(status, RunPush(peopleFile, {s.url, s.user, s.passwordCommand},
                                          SectionNameDays(s, folder, settings), verbose, "push: "));
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    std::vector<std::string> words(argv + 1, argv + argc);
    bool verbose = false;
    // The assignment in the predicate runs only on a match, and records the flag while the word is
    // removed. It may thus stand anywhere, even before the command, and ParseArgs never meets it.
    // With "--verbose" alone no words remain, and the usage is printed with status 2.
    std::erase_if(words, [&](const std::string& word) { return word == "--verbose" && (verbose = true); });
    if (words.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    if (words[0] == "--help" || words[0] == "-h") {
        std::cout << kUsage << kDetails;
        return 0;
    }
    if (words[0] == "--version") {
        std::cout << "kelmorra-sync " KELMORRA_VERSION "\n";
        return 0;
    }
    const std::string command = words[0];
    try {
        if (command != "pull" && command != "push" && command != "run")
            throw tool::UsageError("unknown command '" + command + "'");
        // The accepted options depend on the command: --folder belongs to run alone, --addressbook
        // to pull alone.
        std::vector<std::string> known = {"--folder"};
        if (command != "run") {
            known = {"--user", "--password-command", "--namedays", "--calendar"};
            if (command == "pull")
                known.push_back("--addressbook");
        }
        const tool::Args args = tool::ParseArgs({words.begin() + 1, words.end()}, known);
        // Checked before the operands, so "pull --help" works without a people file or an address.
        if (args.help) {
            std::cout << kUsage << kDetails;
            return 0;
        }
        if (command == "run")
            return RunConfigured(args, verbose);
        // The name passed is that of the first missing operand: with none given it is PEOPLEFILE,
        // with one it is URL.
        args.expectOperands(2, args.operands.empty() ? "PEOPLEFILE" : "URL");
        const SystemPath peopleFile(args.operands[0]);
        const Server server{args.operands[1], args.single("--user"), args.single("--password-command")};
        // Read before the login, so a bad name-day choice ends the command before a password is
        // asked for.
        const tool::NameDayChoice nameDays = tool::ReadNameDayChoice(args);
        return command == "pull" ? RunPull(peopleFile, server, args.single("--addressbook"), nameDays, verbose, "")
                                 : RunPush(peopleFile, server, nameDays, verbose, "");
    } catch (const tool::UsageError& e) {
        // This handler must stand before the one for std::exception, which would otherwise take
        // usage errors too and give them status 1 without the usage text.
        std::cerr << "kelmorra-sync: " << e.what() << '\n' << kUsage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "kelmorra-sync: " << e.what() << '\n';
        return 1;
    }
}
