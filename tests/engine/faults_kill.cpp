// SPDX-License-Identifier: GPL-3.0-or-later
// A save killed at any moment: a child process saves a full people file over and over, two
// databases in turn, and is killed at a random moment; the file on disk is then always one of the
// two whole images, so is its backup, and what a killed save leaves is at most its own temporary
// file.
#include "TestSupport.h"

#include "engine/people.h"
#include "engine/refresh.h"
#include "engine/settings.h"

#include <csignal>
#include <iostream>
#include <memory>
#include <random>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace kelmorra::test {
namespace {

class KilledSaveTest : public EngineTest {};

std::unique_ptr<PeopleDatabase> FullDatabase(char letter)
{
    auto db = std::make_unique<PeopleDatabase>();
    db->PersonCount = static_cast<std::uint8_t>(kMaxPersons);
    db->GroupCount = 1;
    db->Groups.names[0].assign(kUnassignedGroupName);
    for (std::size_t n = 0; n < kMaxPersons; ++n) {
        db->Persons[n] = MakePerson(std::string(15, letter), "Priezvisko " + std::to_string(n));
        db->Persons[n].Events[0] = MakeEvent(1 + n % 28, n % 12, std::string(30, letter), 1, 8);
    }
    return db;
}

TEST_F(KilledSaveTest, TheFileIsAlwaysTheOldOrTheNewDatabase)
{
    constexpr int kRounds = 100;
    const auto first = FullDatabase('A');
    const auto second = FullDatabase('B');
    const std::string images[2] = {SerializePeople(*first), SerializePeople(*second)};
    ASSERT_EQ(images[0].size(), kPeopleFileHeadSize + 255 * sizeof(PersonRecord));
    Settings.PeopleFile.assign("osobne.dat");
    WriteFile("osobne.dat", images[0]);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pause(0, 8000); // microseconds after the first save
    const std::regex stray(R"(osobne\.dat(\.bak)?\.tmp-[0-9]+)");
    std::size_t strays = 0;

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const bool onDiskIsFirst = ReadFile("osobne.dat") == images[0];
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            try {
                for (long i = 0;; ++i) {
                    // The image not on disk first, then back and forth.
                    PeopleDb = (i % 2 == 0) == onDiskIsFirst ? *second : *first;
                    SavePeopleFile(Settings.PeopleFile.view());
                    if (i == 0 && ::write(fds[1], "s", 1) != 1)
                        ::_exit(1);
                }
            } catch (...) {
                ::_exit(2);
            }
        }
        ::close(fds[1]);
        char saved = 0;
        const bool firstSaveDone = ::read(fds[0], &saved, 1) == 1;
        ::close(fds[0]);
        if (firstSaveDone)
            ::usleep(static_cast<useconds_t>(pause(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(firstSaveDone) << "the saving child ended early, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        const std::string onDisk = ReadFile("osobne.dat");
        ASSERT_TRUE(onDisk == images[0] || onDisk == images[1])
            << "the file is neither database: " << onDisk.size() << " bytes";
        // The first save made the backup; every later one replaced it whole.
        const std::string backup = ReadFile("osobne.dat.bak");
        ASSERT_TRUE(backup == images[0] || backup == images[1])
            << "the backup is neither database: " << backup.size() << " bytes";
        std::size_t found = 0;
        for (const std::string& entry : FolderEntries()) {
            if (entry == "osobne.dat" || entry == "osobne.dat.bak")
                continue;
            EXPECT_TRUE(std::regex_match(entry, stray)) << "unexpected file " << entry;
            ++found;
        }
        ASSERT_LE(found, static_cast<std::size_t>(round + 1)) << "more temporary files than killed saves";
        strays = found;
    }
    RecordProperty("StrayTemporaryFiles", static_cast<int>(strays));
    std::cout << "[          ] " << strays << " of " << kRounds << " kills left a temporary file\n";
}

} // namespace
} // namespace kelmorra::test
