// SPDX-License-Identifier: GPL-3.0-or-later
// kelmorra-sync against real servers on loopback: Radicale with a login, xandikos without one, and
// a server that misbehaves on purpose. The pushed calendar is read back with Python's icalendar.
#include "Servers.h"

#include "engine/people.h"
#include "engine/settings.h"
#include "engine/text.h"
#include "sync/secret.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <ctime>
#include <memory>

namespace kelmorra::test {
namespace {

namespace fs = std::filesystem;

const std::string kLogin = " --user alice --password-command 'echo secret'";

ToolRun Sync(const std::string& arguments) { return RunCommand("'" KELMORRA_SYNC "' " + arguments); }

std::unique_ptr<PeopleDatabase> People(const std::string& file = "osobne.dat")
{
    auto db = std::make_unique<PeopleDatabase>();
    ParsePeople(ReadFile(file), *db);
    return db;
}

void WritePeople(const PeopleDatabase& db, const std::string& file = "osobne.dat")
{
    WriteFile(file, SerializePeople(db));
}

PersonRecord Typed(std::string_view first, std::string_view surname, unsigned day, unsigned month0, unsigned year)
{
    PersonRecord record = MakePerson(first, surname);
    record.Events[0] = MakeEvent(day, month0, "Narodeniny", 1, 6);
    record.Events[0].Year = static_cast<std::uint16_t>(year);
    return record;
}

const PersonRecord* Find(const PeopleDatabase& db, std::string_view first, std::string_view surname)
{
    for (std::size_t n = 0; n < db.PersonCount; ++n)
        if (db.Persons[n].FirstName == first && db.Persons[n].Surname == surname)
            return &db.Persons[n];
    return nullptr;
}

// The events of a calendar text as the icalendar package reads them: UID -> start, rule, summary.
std::map<std::string, std::vector<std::string>> ReadCalendar(const std::string& text)
{
    WriteFile("read.ics", text);
    const ToolRun run = RunCommand("/usr/bin/python3 '" KELMORRA_SOURCE_DIR "/tests/scripts/read_ics.py' read.ics");
    EXPECT_EQ(run.status, 0) << run.err;
    std::map<std::string, std::vector<std::string>> events;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        for (std::size_t tab; (tab = line.find('\t')) != std::string::npos; line.erase(0, tab + 1))
            fields.push_back(line.substr(0, tab));
        fields.push_back(line);
        if (fields[0] != "VERSION")
            events[fields[0]] = {fields.begin() + 1, fields.end()};
    }
    return events;
}

class RadicaleSync : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        server.emplace(folder() / "radicale");
        if (!server->up)
            GTEST_SKIP() << "Radicale does not start here";
        dav.emplace(server->root());
        // The first request of the user makes the user's own collection.
        dav->send("PROPFIND", "", {}, {"Depth: 0"});
        ASSERT_EQ(dav->addressBook("alice/kontakty/", "Kontakty"), 201);
    }

    std::string root() const { return server->root(); }
    std::size_t requests(const std::string& method) const { return server->process.count(method + " request for"); }

    std::optional<Radicale> server;
    std::optional<Dav> dav;
};

TEST_F(RadicaleSync, FindsTheAddressBookFromTheRootAndASecondPullOnlyLists)
{
    ASSERT_EQ(dav->putCard("alice/kontakty/a.vcf", Card("a", "J\xC3\xA1n", "Nov\xC3\xA1k", "1985-04-15")), 201);
    ASSERT_EQ(dav->putCard("alice/kontakty/b.vcf", Card("b", "Eva", "Mal\xC3\xA1", "--1102")), 201);
    ASSERT_EQ(dav->putCard("alice/kontakty/c.vcf", Card("c", "Jana", "Bezd\xC3\xA1tumov\xC3\xA1", "")), 201);
    ASSERT_EQ(dav->addressBook("alice/praca/", "Pr\xC3\xA1"
                                               "ca"),
              201);
    ASSERT_EQ(dav->putCard("alice/praca/d.vcf", Card("d", "Peter", "Kolega", "1970-01-01")), 201);

    const ToolRun first = Sync("pull osobne.dat " + root() + kLogin + " --addressbook Kontakty");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "2 added, 0 updated, 0 linked, 0 unchanged, 1 skipped (1 without a date, 0 unreadable, 0 "
                         "ambiguous, 0 full), 0 removed on the server\n");
    EXPECT_TRUE(Has(first.err, "warning: " + root().substr(0, root().size() - 1) + " is reached by plain http"));
    auto db = People();
    ASSERT_EQ(db->PersonCount, 2);
    ASSERT_NE(Find(*db, "J\xE1n", "Nov\xE1k"), nullptr);
    EXPECT_EQ(Find(*db, "J\xE1n", "Nov\xE1k")->Events[0].Year, 1985);
    EXPECT_EQ(Find(*db, "Eva", "Mal\xE1")->Events[0].Year, 0);
    EXPECT_EQ(db->GroupCount, 4) << "a new people file has the bundled groups";
    struct stat info {};
    ASSERT_EQ(::stat("osobne.dat.sync", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::size_t reports = requests("REPORT");
    const std::size_t propfinds = requests("PROPFIND");
    EXPECT_EQ(reports, 1u);
    const ToolRun second = Sync("pull osobne.dat " + root() + kLogin + " --addressbook Kontakty");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "0 added, 0 updated, 0 linked, 3 unchanged, 0 skipped (0 without a date, 0 unreadable, 0 "
                          "ambiguous, 0 full), 0 removed on the server\n");
    EXPECT_EQ(requests("REPORT"), reports) << "no card fetched again";
    EXPECT_EQ(requests("PROPFIND"), propfinds + 1) << "the listing alone";

    // Without --addressbook every address book is read.
    const ToolRun all = Sync("pull osobne.dat " + root() + kLogin);
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_TRUE(Has(all.out, "1 added, 0 updated, 0 linked, 3 unchanged")) << all.out;
}

TEST_F(RadicaleSync, ASecondPullFollowsTheServerAndTheUsersDeletions)
{
    auto typed = std::make_unique<PeopleDatabase>();
    typed->PersonCount = 1;
    typed->Persons[0] = Typed("M\xE1ria", "Horv\xE1thov\xE1", 1, 1, 1960);
    WritePeople(*typed);
    dav->putCard("alice/kontakty/a.vcf", Card("a", "J\xC3\xA1n", "Nov\xC3\xA1k", "1985-04-15"));
    dav->putCard("alice/kontakty/b.vcf", Card("b", "Eva", "Mal\xC3\xA1", "1990-01-01"));
    dav->putCard("alice/kontakty/c.vcf", Card("c", "Peter", "Kov\xC3\xA1\xC4\x8D", "1970-03-03"));
    dav->putCard("alice/kontakty/d.vcf", Card("d", "M\xC3\xA1ria", "Horv\xC3\xA1thov\xC3\xA1", "1960-02-01"));
    const ToolRun first = Sync("pull osobne.dat " + root() + "alice/kontakty/" + kLogin);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(Has(first.out, "3 added, 0 updated, 1 linked, 0 unchanged")) << first.out;
    ASSERT_EQ(People()->PersonCount, 4) << "the typed record is not added twice";

    // The user puts Ján in a group and deletes Peter; the server changes Ján and loses Eva.
    auto db = People();
    for (std::size_t n = 0; n < db->PersonCount; ++n)
        if (db->Persons[n].FirstName == "J\xE1n")
            db->Persons[n].GroupNo = 3;
    for (std::size_t n = 0; n < db->PersonCount; ++n) {
        if (db->Persons[n].FirstName == "Peter") {
            db->Persons[n] = db->Persons[db->PersonCount - 1];
            --db->PersonCount;
        }
    }
    WritePeople(*db);
    dav->putCard("alice/kontakty/a.vcf",
                 Card("a", "J\xC3\xA1n", "Nov\xC3\xA1k", "1985-04-16", "NICKNAME:Jano\r\nANNIVERSARY:20100612\r\n"));
    ASSERT_EQ(dav->send("DELETE", "alice/kontakty/b.vcf"), 200);

    const ToolRun second = Sync("pull osobne.dat " + root() + "alice/kontakty/" + kLogin);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "0 added, 1 updated, 0 linked, 2 unchanged, 0 skipped (0 without a date, 0 unreadable, 0 "
                          "ambiguous, 0 full), 1 removed on the server\n");
    db = People();
    EXPECT_EQ(db->PersonCount, 3) << "Peter stays deleted; Eva's record stays";
    EXPECT_EQ(Find(*db, "Peter", "Kov\xE1\xE8"), nullptr);
    ASSERT_NE(Find(*db, "Eva", "Mal\xE1"), nullptr);
    const PersonRecord* jan = Find(*db, "J\xE1n", "Nov\xE1k");
    ASSERT_NE(jan, nullptr);
    EXPECT_EQ(jan->Events[0].Day, 16);
    EXPECT_EQ(jan->Nickname.view(), "Jano");
    EXPECT_EQ(jan->Events[2].Year, 2010);
    EXPECT_EQ(jan->GroupNo, 3) << "the group stays as the user set it";

    // Two records with Ján's key: his next change is skipped, and tried again by the next pull.
    db->Persons[db->PersonCount++] = *jan;
    WritePeople(*db);
    dav->putCard("alice/kontakty/a.vcf", Card("a", "J\xC3\xA1n", "Nov\xC3\xA1k", "1985-04-17"));
    const ToolRun ambiguous = Sync("pull osobne.dat " + root() + "alice/kontakty/" + kLogin);
    EXPECT_TRUE(Has(ambiguous.out, "1 skipped (0 without a date, 0 unreadable, 1 ambiguous, 0 full)")) << ambiguous.out;
    db->PersonCount--;
    WritePeople(*db);
    const ToolRun again = Sync("pull osobne.dat " + root() + "alice/kontakty/" + kLogin);
    EXPECT_TRUE(Has(again.out, "0 added, 1 updated")) << again.out;
}

TEST_F(RadicaleSync, AFullPeopleFileKeepsWhatFitsAndFetchesTheRestOnceThereIsRoom)
{
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(dav->putCard("alice/kontakty/" + std::to_string(i) + ".vcf",
                               Card(std::to_string(i), "Meno", "Priezvisko" + std::to_string(i), "1980-01-01")),
                  201);
    const ToolRun first = Sync("pull osobne.dat " + root() + kLogin);
    EXPECT_EQ(first.status, 1);
    EXPECT_TRUE(Has(first.out, "255 added") && Has(first.out, "45 skipped (0 without a date, 0 unreadable, 0 "
                                                              "ambiguous, 45 full)"))
        << first.out;
    EXPECT_TRUE(Has(first.err, "full (255 records); 45 cards were not added")) << first.err;
    EXPECT_EQ(People()->PersonCount, 255);

    const std::size_t reports = requests("REPORT");
    const ToolRun full = Sync("pull osobne.dat " + root() + kLogin);
    EXPECT_EQ(full.status, 1);
    EXPECT_TRUE(Has(full.out, "0 added, 0 updated, 0 linked, 255 unchanged, 45 skipped")) << full.out;
    EXPECT_EQ(requests("REPORT"), reports) << "no room: the cards left out are not fetched";

    auto db = People();
    db->PersonCount -= 5;
    WritePeople(*db);
    const ToolRun room = Sync("pull osobne.dat " + root() + kLogin);
    EXPECT_EQ(room.status, 1);
    EXPECT_TRUE(Has(room.out, "5 added") && Has(room.out, "40 full")) << room.out;
    EXPECT_EQ(requests("REPORT"), reports + 1);
}

TEST_F(RadicaleSync, PushPutsWhatChangedAndDeletesOnlyWhatItPut)
{
    auto db = std::make_unique<PeopleDatabase>();
    db->PersonCount = 2;
    db->Persons[0] = Typed("J\xE1n", "Nov\xE1k", 15, 3, 1985);
    db->Persons[1] = Typed("Eva", "Mal\xE1", 2, 10, 0);
    WritePeople(*db);
    const ToolRun first = Sync("push osobne.dat " + root() + kLogin);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "2 added, 0 changed, 0 deleted, 0 unchanged, 0 skipped (changed on the server)\n");

    auto events = ReadCalendar(dav->get("alice/kelmorra/"));
    ASSERT_EQ(events.size(), 2u);
    std::string jan, eva;
    for (const auto& [uid, fields] : events)
        (Has(fields[2], "Eva") ? eva : jan) = uid;
    EXPECT_EQ(events[jan], (std::vector<std::string>{"1985-04-15", "FREQ=YEARLY", "Narodeniny: Ján Novák", "-7"}));
    EXPECT_EQ(events[eva][0], std::to_string(ThisYear()) + "-11-02") << "without a year: this year";

    // In a new year the event without a year starts in that year, and is put again.
    // (The faked clock is a preloaded library, which a sanitizer build must let come first.)
    const ToolRun newYear = RunCommand("ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" faketime '" +
                                       std::to_string(ThisYear() + 1) +
                                       "-01-02 12:00:00' '" KELMORRA_SYNC "' push osobne.dat " + root() + kLogin);
    ASSERT_EQ(newYear.status, 0) << newYear.err;
    EXPECT_EQ(newYear.out, "0 added, 1 changed, 0 deleted, 1 unchanged, 0 skipped (changed on the server)\n");
    EXPECT_EQ(ReadCalendar(dav->get("alice/kelmorra/"))[eva][0], std::to_string(ThisYear() + 1) + "-11-02");

    // A foreign event with our UID ending, and the event of another people file's state.
    const std::string foreign = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\n"
                                "UID:foreign-1@kelmorra\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:20260505\r\n"
                                "SUMMARY:Foreign\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    ASSERT_EQ(dav->send("PUT", "alice/kelmorra/foreign.ics", foreign, {"Content-Type: text/calendar"}), 201);
    fs::create_directory("other");
    auto other = std::make_unique<PeopleDatabase>();
    other->PersonCount = 1;
    other->Persons[0] = Typed("Ina", "Osoba", 1, 0, 1999);
    WritePeople(*other, "other/osobne.dat");
    ASSERT_EQ(Sync("push other/osobne.dat " + root() + kLogin).status, 0);

    db->Persons[0].Events[0].Day = 16;
    db->PersonCount = 1;
    WritePeople(*db);
    const ToolRun second = Sync("push osobne.dat " + root() + kLogin);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "0 added, 1 changed, 1 deleted, 0 unchanged, 0 skipped (changed on the server)\n");
    events = ReadCalendar(dav->get("alice/kelmorra/"));
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(events[jan][0], "1985-04-16");
    EXPECT_EQ(events.count(eva), 0u);
    EXPECT_EQ(events.count("foreign-1@kelmorra"), 1u);
    EXPECT_EQ(events.size(), 3u) << "the other state's event stays";

    const std::size_t puts = requests("PUT");
    const ToolRun third = Sync("push osobne.dat " + root() + kLogin);
    EXPECT_EQ(third.out, "0 added, 0 changed, 0 deleted, 1 unchanged, 0 skipped (changed on the server)\n");
    EXPECT_EQ(requests("PUT"), puts);
    EXPECT_EQ(requests("DELETE"), 1u);

    // Changed on the server by someone else, and here too: the server's version stays.
    std::string edited = dav->get("alice/kelmorra/" + jan + ".ics");
    edited.replace(edited.find("SUMMARY:"), 8, "SUMMARY:Edited ");
    ASSERT_EQ(dav->send("PUT", "alice/kelmorra/" + jan + ".ics", edited, {"Content-Type: text/calendar"}), 201);
    db->Persons[0].Events[0].Day = 17;
    WritePeople(*db);
    const ToolRun conflict = Sync("push osobne.dat " + root() + kLogin);
    EXPECT_EQ(conflict.status, 0) << conflict.err;
    EXPECT_EQ(conflict.out, "0 added, 0 changed, 0 deleted, 0 unchanged, 1 skipped (changed on the server)\n");
    EXPECT_TRUE(Has(ReadCalendar(dav->get("alice/kelmorra/"))[jan][2], "Edited"));
}

TEST_F(RadicaleSync, ErrorsEndWithStatusOneAndWriteNothing)
{
    dav->putCard("alice/kontakty/a.vcf", Card("a", "Anna", "Prv\xC3\xA1", "1980-01-01"));
    ASSERT_EQ(Sync("pull osobne.dat " + root() + kLogin).status, 0);
    const std::string people = ReadFile("osobne.dat");
    const std::string state = ReadFile("osobne.dat.sync");
    dav->putCard("alice/kontakty/b.vcf", Card("b", "Boris", "Druh\xC3\xBD", "1980-01-02"));

    FakeDav notXml("not-xml");
    FakeDav diesInPull("dies-in-pull");
    ASSERT_TRUE(notXml.up && diesInPull.up);
    const std::string withPassword = "http://alice:secret@127.0.0.1:" + std::to_string(server->port) + "/";
    struct Row {
        const char* name;
        std::string arguments;
        const char* message;
    };
    const Row rows[] = {
        {"a wrong password", "pull osobne.dat " + root() + " --user alice --password-command 'echo wrong'", "401"},
        {"a password command that fails", "pull osobne.dat " + root() + " --user alice --password-command 'exit 3'",
         "the password command failed (status 3)"},
        {"an answer that is not XML", "pull osobne.dat " + notXml.root(), "is not a WebDAV multistatus"},
        {"a server that stops in the middle", "pull osobne.dat " + diesInPull.root(), "127.0.0.1"},
        {"an address with a password in it", "pull osobne.dat " + withPassword, "may not carry a user name"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ToolRun run = Sync(row.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(Has(run.err, row.message)) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(ReadFile("osobne.dat"), people);
        EXPECT_EQ(ReadFile("osobne.dat.sync"), state);
    }
    EXPECT_EQ(diesInPull.process.count("REPORT"), 1u);

    server->process.stop();
    const ToolRun down = Sync("pull osobne.dat " + root() + kLogin);
    EXPECT_EQ(down.status, 1);
    EXPECT_TRUE(Has(down.err, "Could not connect") || Has(down.err, "Couldn't connect")) << down.err;
    EXPECT_EQ(ReadFile("osobne.dat"), people);
    EXPECT_EQ(ReadFile("osobne.dat.sync"), state);
}

TEST_F(RadicaleSync, NothingIsWrittenWhileTheProgramHoldsTheFolder)
{
    dav->putCard("alice/kontakty/a.vcf", Card("a", "Anna", "Prv\xC3\xA1", "1980-01-01"));
    // Held as the program holds it (its name in the lock file), without its socket.
    WriteFile(".kelmorra.lock", std::to_string(::getpid()) + "\nKelmorra\nhost\n");
    const int lock = ::open(".kelmorra.lock", O_RDWR);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const ToolRun held = Sync("pull osobne.dat " + root() + kLogin);
    EXPECT_EQ(held.status, 1);
    EXPECT_TRUE(Has(held.err, fs::canonical(".").string() + ": Kelmorra is running in this folder")) << held.err;
    EXPECT_EQ(requests("PROPFIND"), 1u) << "refused before the network: only the test's own request";
    EXPECT_FALSE(fs::exists("osobne.dat"));
    EXPECT_FALSE(fs::exists("osobne.dat.sync"));
    ::close(lock);
    const ToolRun free = Sync("pull osobne.dat " + root() + kLogin);
    EXPECT_EQ(free.status, 0) << free.err;
    EXPECT_EQ(People()->PersonCount, 1);
}

TEST_F(RadicaleSync, RunReadsSyncConfAndRefusesOneOthersMayWrite)
{
    dav->putCard("alice/kontakty/a.vcf", Card("a", "Anna", "Prv\xC3\xA1", "1980-01-01"));
    fs::create_directories("config/kelmorra");
    fs::permissions("config", fs::perms::owner_all);
    fs::create_directory("data");
    fs::copy_file(KELMORRA_DATA_DIR "/ndata.dat", "data/ndata.dat");
    WriteFile("config/kelmorra/sync.conf", "# the address book and the calendar\n[carddav]\nurl = " + root() +
                                               "\nuser = alice\npassword-command = echo secret\n\n[caldav]\nurl = " +
                                               root() + "\nuser = alice\npassword-command = echo secret\n");
    fs::permissions("config/kelmorra/sync.conf", fs::perms::owner_read | fs::perms::owner_write);
    const std::string run = "env XDG_CONFIG_HOME=\"$PWD/config\" '" KELMORRA_SYNC "' run --folder data";

    const ToolRun done = RunCommand(run);
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_TRUE(Has(done.out, "pull: 1 added")) << done.out;
    EXPECT_TRUE(Has(done.out, "push: ")) << done.out;
    EXPECT_EQ(People("data/osobne.dat")->PersonCount, 1);
    EXPECT_EQ(People("data/osobne.dat")->Persons[0].Events[1].Month, 6) << "Anna's name day, 26 July";
    const auto events = ReadCalendar(dav->get("alice/kelmorra/"));
    std::size_t nameDays = 0;
    for (const auto& [uid, fields] : events)
        nameDays += Has(fields[2], "Meniny: ") ? 1 : 0;
    EXPECT_GT(nameDays, 300u) << "the folder's name days, in the settings' main calendar";

    // A main calendar the database does not offer (the settings of a larger ndata.dat) is the one the
    // main window shows then, the first: the run goes on with its names.
    SettingsRecord settings;
    ApplyDefaultSettings(settings);
    settings.MainCalendar = 200;
    WriteFile("data/nastav.dat", std::string(reinterpret_cast<const char*>(&settings), sizeof settings));
    const ToolRun other = RunCommand(run);
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_TRUE(Has(other.out, "push: ")) << other.out;

    struct Row {
        const char* name;
        const char* path;
        fs::perms perms;
    };
    const Row rows[] = {
        {"the file writable by the group", "config/kelmorra/sync.conf",
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write},
        {"a folder above it writable by all", "config/kelmorra", fs::perms::all},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::perms before = fs::status(row.path).permissions();
        fs::permissions(row.path, row.perms);
        const ToolRun refused = RunCommand(run);
        EXPECT_EQ(refused.status, 1);
        EXPECT_TRUE(Has(refused.err, "refused")) << refused.err;
        EXPECT_EQ(refused.out, "");
        fs::permissions(row.path, before);
    }
}

// The password from the desktop's keyring: a Secret Service of its own on a private session bus.
TEST_F(RadicaleSync, PasswordFromTheKeyringWhichIsNeverUnlocked)
{
    if (!fs::exists("/usr/bin/dbus-run-session") || !fs::exists("/usr/bin/gnome-keyring-daemon") ||
        !fs::exists("/usr/bin/secret-tool"))
        GTEST_SKIP() << "dbus-run-session, gnome-keyring-daemon or secret-tool is not installed";
    dav->putCard("alice/kontakty/a.vcf", Card("a", "Anna", "Prv\xC3\xA1", "1980-01-01"));
    fs::create_directories("home/data");
    WriteFile("session.sh",
              "export HOME=\"$PWD/home\" XDG_DATA_HOME=\"$PWD/home/data\" XDG_RUNTIME_DIR=\"$PWD/home\"\n"
              "printf unlock | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || exit 77\n"
              "printf secret | secret-tool store --label=Kelmorra service kelmorra url '" +
                  root() + "' user alice || exit 77\n'" KELMORRA_SYNC "' pull osobne.dat " + root() +
                  " --user alice 2>/dev/null\necho \"status $?\"\n"
                  "dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets "
                  "org.freedesktop.Secret.Service.Lock array:objpath:/org/freedesktop/secrets/collection/login "
                  ">/dev/null || exit 77\n'" KELMORRA_SYNC "' pull osobne.dat " +
                  root() + " --user alice\necho \"status $?\"\n");
    const ToolRun run = RunCommand("timeout 60 dbus-run-session -- sh session.sh");
    if (run.status == 77)
        GTEST_SKIP() << "gnome-keyring-daemon does not start here: " << run.err;
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "1 added")) << run.out;
    EXPECT_TRUE(Has(run.out, "status 0\n")) << run.out;
    EXPECT_TRUE(Has(run.err, "kelmorra-sync: keyring locked")) << run.err;
    EXPECT_TRUE(Has(run.out, "status 1\n")) << run.out;
}

TEST(SyncTransport, CredentialsDoNotFollowARedirectToAnotherHost)
{
    TempFolder folder;
    FakeDav book("book", {}, "127.0.0.2");
    if (!book.up)
        GTEST_SKIP() << "127.0.0.2 cannot be bound here";
    FakeDav redirect("redirect", book.root().substr(0, book.root().size() - 1));
    ASSERT_TRUE(redirect.up);
    const ToolRun run = Sync("pull osobne.dat " + redirect.root() + kLogin);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "0 added")) << run.out;
    EXPECT_GE(redirect.process.count(" auth"), 1u) << "the first host gets the login";
    EXPECT_GE(book.process.count("PROPFIND"), 1u);
    EXPECT_EQ(book.process.count(" auth"), 0u) << book.process.log();
}

TEST(SyncTransport, ACertificateNoSystemTrustsIsRefused)
{
    TempFolder folder;
    const ToolRun made = RunCommand("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -addext "
                                    "subjectAltName=IP:127.0.0.1 -days 2 -keyout key.pem -out cert.pem");
    ASSERT_EQ(made.status, 0) << made.err;
    FakeDav server("tls", folder.path().string());
    ASSERT_TRUE(server.up);
    const ToolRun run = Sync("pull osobne.dat " + server.root() + kLogin);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.err, "certificate")) << run.err;
    EXPECT_FALSE(Has(run.err, "plain http"));
    EXPECT_EQ(server.process.count("PROPFIND"), 0u) << "no request got through, and no password";
    EXPECT_FALSE(fs::exists("osobne.dat"));
}

TEST(SyncTransport, ACardThatCannotBeReadIsSkippedAndTheRestGoesOn)
{
    TempFolder folder;
    FakeDav server("broken-card");
    ASSERT_TRUE(server.up);
    const ToolRun run = Sync("pull osobne.dat " + server.root() + "book/");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1 added, 0 updated, 0 linked, 0 unchanged, 1 skipped (0 without a date, 1 unreadable, 0 "
                       "ambiguous, 0 full), 0 removed on the server\n");
    EXPECT_EQ(People()->Persons[0].Surname.view(), "Prv\xE1");
}

TEST(SyncTransport, APushStoppedMidwayKeepsWhatWasPut)
{
    TempFolder folder;
    FakeDav server("dies-in-push");
    ASSERT_TRUE(server.up);
    auto db = std::make_unique<PeopleDatabase>();
    db->PersonCount = 2;
    db->Persons[0] = Typed("Anna", "Prv\xE1", 1, 0, 1980);
    db->Persons[1] = Typed("Boris", "Druh\xFD", 2, 0, 1980);
    WritePeople(*db);
    const ToolRun run = Sync("push osobne.dat " + server.root() + "cal/");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.out, "1 added")) << run.out;
    EXPECT_TRUE(Has(ReadFile("osobne.dat.sync"), "\"put-1\"")) << "the event put is in the state";
    EXPECT_EQ(server.process.count("PUT"), 2u);
}

TEST(SyncTransport, AddressKindsAndRefusedAddresses)
{
    struct Row {
        const char* ip;
        bool loopback, privateNet;
    };
    const Row rows[] = {
        {"127.0.0.1", true, false},        {"127.8.9.10", true, false},   {"::1", true, false},
        {"::ffff:127.0.0.1", true, false}, {"10.1.2.3", false, true},     {"172.16.0.1", false, true},
        {"172.31.255.255", false, true},   {"172.32.0.1", false, false},  {"192.168.1.5", false, true},
        {"169.254.0.9", false, true},      {"fd00::5", false, true},      {"fe80::1", false, true},
        {"8.8.8.8", false, false},         {"2001:db8::1", false, false}, {"::ffff:10.0.0.1", false, true},
        {"not an address", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ip);
        EXPECT_EQ(sync::IsLoopbackAddress(row.ip), row.loopback);
        EXPECT_EQ(sync::IsPrivateAddress(row.ip), row.privateNet);
    }
    for (const char* refused : {"ftp://example.org/", "https://user:pw@example.org/", "https://user@example.org/",
                                "file:///etc/passwd", "not a url"}) {
        SCOPED_TRACE(refused);
        EXPECT_THROW(sync::ParseUrl(refused), sync::SyncError);
    }
    EXPECT_EQ(sync::ParseUrl("https://Example.org:8443/dav/").origin(), "https://example.org:8443");
}

TEST(SyncPassword, TheFirstLineOfACommandWithinItsTime)
{
    EXPECT_EQ(sync::PasswordFromCommand("printf 'p\\303\\244ss word\\r\\nsecond line\\n'"), "p\xC3\xA4ss word");
    struct Row {
        const char* command;
        const char* message;
    };
    const Row rows[] = {
        {"exit 4", "failed (status 4)"},
        {"true", "printed no password"},
        {"sleep 30; echo late", "no answer within 1 s"},
        {"(sleep 30; echo late) & echo", "no answer within 1 s"},
        {"echo secret; exec >&-; sleep 30", "no answer within 1 s"}, // its output closed, still running
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        const auto start = std::chrono::steady_clock::now();
        try {
            sync::PasswordFromCommand(row.command, 1);
            ADD_FAILURE() << "no error";
        } catch (const sync::SyncError& e) {
            EXPECT_TRUE(Has(e.what(), row.message)) << e.what();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

// The rows that need no login, against xandikos too.
TEST(XandikosSync, PullAndPushWithoutALogin)
{
    TempFolder folder;
    Xandikos server(folder.path() / "xandikos");
    if (!server.up)
        GTEST_SKIP() << "xandikos does not start here";
    Dav dav(server.root(), "", "");
    ASSERT_EQ(dav.putCard("user/contacts/addressbook/a.vcf", Card("a", "J\xC3\xA1n", "Nov\xC3\xA1k", "1985-04-15")),
              201);
    const ToolRun pull = Sync("pull osobne.dat " + server.root());
    ASSERT_EQ(pull.status, 0) << pull.err;
    EXPECT_TRUE(Has(pull.out, "1 added")) << pull.out;
    EXPECT_TRUE(Has(Sync("pull osobne.dat " + server.root()).out, "0 added, 0 updated, 0 linked, 1 unchanged"));
    EXPECT_EQ(server.process.count("\"REPORT "), 1u);

    const ToolRun push = Sync("push osobne.dat " + server.root());
    ASSERT_EQ(push.status, 0) << push.err;
    EXPECT_TRUE(Has(push.out, "1 added")) << push.out;
    EXPECT_TRUE(Has(Sync("push osobne.dat " + server.root()).out, "1 unchanged"));
    EXPECT_EQ(server.process.count("\"PUT "), 2u) << "the test's card and the one event";
    const std::vector<std::string> items = dav.items("user/calendars/kelmorra/");
    ASSERT_EQ(items.size(), 1u);
    const auto events = ReadCalendar(dav.getUrl(items.front()));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.begin()->second[0], "1985-04-15");
}

} // namespace
} // namespace kelmorra::test
