// SPDX-License-Identifier: GPL-3.0-or-later
// The folder lock, the identity of files, the requests' lines and the program's hold on the folder
// of its people file.
#include "TestSupport.h"
#include "ToolRun.h"

#include "engine/claim.h"
#include "engine/folderlock.h"
#include "engine/handover.h"
#include "engine/refresh.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <chrono>
#include <thread>

namespace kelmorra::test {
namespace {

namespace fs = std::filesystem;

// Resolved anew at each call, since "." follows the process's current folder. A test asks for it
// after its temporary folder is set up.
std::string Here() { return CanonicalFolder("."); }

// The state and the writing are separate answers: a lock can be held on a file that must not be
// written.
struct LockFileCase {
    const char* name;
    std::function<void()> make; // puts something at .kelmorra.lock (osobne.dat is there)
    FolderLock::State state;
    bool written;
    bool rootOnly = false;
};

// A known text, so that a write that went through a link at the lock file into the people file
// would be seen.
const std::string kPeople = "people file bytes, twenty records of them";

class LockFileKinds : public ::testing::TestWithParam<LockFileCase> {};

TEST_P(LockFileKinds, OnlyAFileOfTheUsersOwnWithOneNameIsWritten)
{
    const LockFileCase& row = GetParam();
    if (row.rootOnly && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    const TempFolder folder;
    WriteFile("osobne.dat", kPeople);
    // Runs after the people file is written, because the hard link row needs an existing file to
    // link to.
    row.make();
    {
        // The lock lives in this inner block, so the checks after it see the folder as the release
        // leaves it.
        FolderLock lock(Here(), kDataToolLockName);
        EXPECT_EQ(lock.tryLock(), row.state);
        EXPECT_EQ(lock.written(), row.written);
        if (row.written) {
            // The zeroed buffer is passed one byte short, so the name ends with a null even if
            // gethostname cuts it.
            char host[256] = {};
            ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
            // Three lines: process number, holder and host. The comparison is exact, so in the row
            // with a killed holder's longer text nothing of the old text may remain at the end.
            EXPECT_EQ(ReadFile(kLockFileName), std::to_string(::getpid()) + "\nkelmorra-data\n" + host + "\n");
            EXPECT_EQ(LockHolderName(Here()), kDataToolLockName);
        }
        // Being held must keep others out even when nothing was written, as with the hard link or
        // the pipe. Both locks are in one process here, so the lock must be of a kind that
        // conflicts there; POSIX record locks, which belong to the process, would not.
        if (row.state == FolderLock::State::Held) {
            FolderLock other(Here(), kProgramLockName);
            EXPECT_EQ(other.tryLock(), FolderLock::State::Busy);
        }
        // Checked while the lock is held and again after its release, as taking the lock and
        // cleaning up are separate chances to harm a linked file.
        EXPECT_EQ(ReadFile("osobne.dat"), kPeople);
    }
    EXPECT_EQ(ReadFile("osobne.dat"), kPeople);
    // Only the lock file the holder wrote goes with the lock.
    struct stat st {};
    // lstat does not follow links, so the symbolic link itself counts as still there.
    EXPECT_EQ(::lstat(kLockFileName, &st) == 0, !row.written);
}

// The hard link is a regular file of the same user, and only its second name tells it apart. It
// can be locked, but writing a holder's lines into it would overwrite the people file. The
// symbolic link is not even locked.
INSTANTIATE_TEST_SUITE_P(
    FolderLock, LockFileKinds,
    ::testing::Values(
        LockFileCase{"none yet", [] {}, FolderLock::State::Held, true},
        LockFileCase{"a longer text of a killed holder",
                     [] { WriteFile(kLockFileName, "4000000\nKelmorra\na-host-with-a-long-name.example\n"); },
                     FolderLock::State::Held, true},
        LockFileCase{"a hard link to the people file", [] { ASSERT_EQ(::link("osobne.dat", kLockFileName), 0); },
                     FolderLock::State::Held, false},
        LockFileCase{"a symbolic link to the people file", [] { ASSERT_EQ(::symlink("osobne.dat", kLockFileName), 0); },
                     FolderLock::State::Unusable, false},
        LockFileCase{"a pipe", [] { ASSERT_EQ(::mkfifo(kLockFileName, 0600), 0); }, FolderLock::State::Held, false},
        LockFileCase{"another user's file",
                     [] {
                         WriteFile(kLockFileName, "someone's\n");
                         // Giving a file away needs root, hence the last value of this row, which
                         // skips it for other users.
                         ASSERT_EQ(::chown(kLockFileName, 65534, 65534), 0);
                     },
                     FolderLock::State::Held, false, true}),
    RowName());

TEST(FolderLock, AMissingFolderHasNoLockFile)
{
    FolderLock lock("/nonexistent-folder-of-kelmorra", kDataToolLockName);
    EXPECT_EQ(lock.tryLock(), FolderLock::State::NoLockFile);
}

TEST(FolderLock, WaitsForAHolderThatLetsGo)
{
    const TempFolder folder;
    // Held by pointer so that the thread can end the lock while the test is still running. The
    // test leaves the pointer alone from the thread's start until the join.
    auto first = std::make_unique<FolderLock>(Here(), kDataToolLockName);
    ASSERT_EQ(first->tryLock(), FolderLock::State::Held);
    std::thread release([&first] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        first.reset();
    });
    FolderLock second(Here(), kProgramLockName);
    // The first wait ends after 100 ms, well before the release at about 300 ms. The second has 3
    // seconds, enough to outlast the release even on a slow machine.
    EXPECT_EQ(second.lockWithin(100), FolderLock::State::Busy);
    EXPECT_EQ(second.lockWithin(3000), FolderLock::State::Held);
    release.join();
    EXPECT_TRUE(second.written());
    EXPECT_EQ(LockHolderName(Here()), kProgramLockName);
}

TEST(FileIdentity, NamesOfOneFileAreOneFile)
{
    const TempFolder folder;
    fs::create_directory("elsewhere");
    WriteFile("elsewhere/osobne.dat", "x");
    fs::create_symlink("elsewhere/osobne.dat", "link.dat");
    fs::create_symlink("link.dat", "link-to-link.dat");
    // A hard link has a canonical path of its own, so comparing paths would take it for another
    // file. Identity has to rest on the file itself when it exists.
    ASSERT_EQ(::link("elsewhere/osobne.dat", "hard.dat"), 0);
    fs::create_directory_symlink("elsewhere", "folder-link");

    const FileIdentity file = IdentifyFile(SystemPath("elsewhere/osobne.dat"));
    EXPECT_TRUE(file.exists);
    for (const char* name :
         {"link.dat", "link-to-link.dat", "hard.dat", "folder-link/osobne.dat", "./elsewhere/osobne.dat"})
        EXPECT_EQ(IdentifyFile(SystemPath(name)), file) << name;
    EXPECT_NE(IdentifyFile(SystemPath("other.dat")), file);
    // A file that is not there yet: the same canonical path by any name of its folder.
    EXPECT_FALSE(IdentifyFile(SystemPath("folder-link/new.dat")).exists);
    EXPECT_EQ(IdentifyFile(SystemPath("folder-link/new.dat")), IdentifyFile(SystemPath("elsewhere/new.dat")));
    EXPECT_NE(IdentifyFile(SystemPath("new.dat")), IdentifyFile(SystemPath("elsewhere/new.dat")));

    // The folder where a file really is: where its links lead.
    const std::string elsewhere = Here() + "/elsewhere";
    EXPECT_EQ(RealFolderOf(SystemPath("link-to-link.dat")), elsewhere);
    // A hard link leads nowhere: it is a full name of the file in the folder where it stands,
    // unlike the symbolic links above and below.
    EXPECT_EQ(RealFolderOf(SystemPath("hard.dat")), Here());
    EXPECT_EQ(RealFolderOf(SystemPath("folder-link/new.dat")), elsewhere);
    EXPECT_EQ(RealFolderOf(SystemPath("missing/new.dat")), "");
}

TEST(HandOverLine, EveryValueComesBackAsItWasSent)
{
    HandOverLine line{"add-vcard", {}};
    // The values hold what could break a line apart: the space between fields, the "=" after a
    // name, the "%" of an escape, a newline and control characters. The name "vcard" comes twice,
    // and its second value is empty, so repeats, order and empty values must survive.
    line.add("people", "/home/ja/Moje údaje/osobne.dat")
        .add("vcard", "/tmp/a b%c=d\n\te\x7f.vcf")
        .add("vcard", "")
        .add("calendar", "3");
    const std::string text = FormatHandOverLine(line);
    // The first newline is also the last character, so the one inside the value was escaped.
    EXPECT_EQ(text.find('\n'), text.size() - 1);
    EXPECT_EQ(text.rfind("kelmorra/1 add-vcard people=", 0), 0u) << text;
    const std::optional<HandOverLine> back = ParseHandOverLine(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind, "add-vcard");
    EXPECT_EQ(back->fields, line.fields);
    EXPECT_EQ(back->values("vcard"), (std::vector<std::string>{"/tmp/a b%c=d\n\te\x7f.vcf", ""}));
    EXPECT_EQ(back->value("calendar"), "3");
    // A field that was not sent differs from one sent with an empty value.
    EXPECT_EQ(back->value("namedays"), std::nullopt);
}

TEST(HandOverLine, ALineOfAnotherVersionOrBrokenIsNoRequest)
{
    // Apart from the version, the lines break one rule each: a missing or capitalised kind, two
    // spaces, a field without "=", a cut or non-hexadecimal escape, a raw tab, an empty field
    // name. One of them is nothing at all.
    for (const char* text : {"raise\n", "kelmorra/2 raise\n", "kelmorra/1\n", "kelmorra/1 Raise\n",
                             "kelmorra/1 raise  x=1\n", "kelmorra/1 raise x\n", "kelmorra/1 raise x=%4\n",
                             "kelmorra/1 raise x=%zz\n", "kelmorra/1 raise x=a\tb\n", "kelmorra/1 raise =1\n", ""})
        EXPECT_FALSE(ParseHandOverLine(text)) << text;
    EXPECT_TRUE(ParseHandOverLine("kelmorra/1 raise\n"));
    // The newline at the end may be missing.
    EXPECT_TRUE(ParseHandOverLine("kelmorra/1 raise"));
}

TEST(HandOverSocket, ACallerOfAnotherUserIsClosedUnanswered)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to call as another user";
    const TempFolder folder;
    // A folder that another user may enter, unlike the program's own socket folder.
    ASSERT_EQ(::chmod(".", 0755), 0);
    ListeningSocket listening = ListenAt(Here() + "/socket");
    ASSERT_GE(listening.fd, 0);
    // With the folder and the socket open to everybody, file permissions do not stop the call. The
    // refusal must come from AcceptCaller.
    ASSERT_EQ(::chmod((Here() + "/socket").c_str(), 0777), 0);
    const pid_t child = ::fork();
    // The child leaves by _exit on each path, so it does not run the destructors and exit handlers
    // it shares with the test. Its status tells the outcome: 2 for no change of user, 3 for no
    // connection, 5 for an answer, 0 for none.
    if (child == 0) {
        // The caller ignores a program of another user, so it calls with the bare system calls.
        if (::setresuid(65534, 65534, 65534) != 0)
            ::_exit(2);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = Here() + "/socket";
        std::memcpy(address.sun_path, path.c_str(), path.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(3);
        // Closed before or after the request: either way no answer comes.
        const std::string request = FormatHandOverLine(HandOverLine{"raise", {}});
        // Without MSG_NOSIGNAL, sending to a socket that is already closed would raise SIGPIPE and
        // kill the child, and the test would see no normal exit.
        [[maybe_unused]] const ssize_t sent = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char reply[64];
        ::_exit(::recv(fd, reply, sizeof reply, 0) > 0 ? 5 : 0);
    }
    int caller = -1;
    // At most 200 rounds of 20 ms, about 4 seconds of waiting. The loop ends earlier when the
    // child has exited or a caller was wrongly accepted.
    for (int i = 0; i < 200 && caller < 0; ++i) {
        pollfd p{listening.fd, POLLIN, 0};
        ::poll(&p, 1, 20);
        // Also called when poll has timed out, so it must return without a caller instead of
        // blocking, or the child's end would not be noticed.
        caller = AcceptCaller(listening.fd);
        if (caller >= 0)
            ::close(caller);
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the caller saw " << WEXITSTATUS(status);
            break;
        }
    }
    EXPECT_LT(caller, 0) << "a caller of another user was taken";
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    StopListening(listening);
}

// The program's hold on the folder of a people file that a link puts elsewhere.
class PeopleFolder : public EngineTest {
protected:
    void SetUp() override
    {
        // The base comes first, because the relative names below must land in the folder it
        // prepares.
        EngineTest::SetUp();
        fs::create_directory("elsewhere");
        WriteFile("elsewhere/osobne.dat", "");
        fs::create_symlink("elsewhere/osobne.dat", "osobne.dat");
        m_elsewhere = Here() + "/elsewhere";
    }
    std::string m_elsewhere;
};

TEST_F(PeopleFolder, TheProgramHoldsItAndAnswersThere)
{
    std::vector<int> watched; // outlives the claim, which reports its sockets' end
    ProgramClaim claim(".");
    ASSERT_EQ(claim.claim(), ProgramClaim::Outcome::Claimed);
    claim.watchSockets([&watched](int fd, bool added) {
        if (added)
            watched.push_back(fd);
        else
            watched.erase(std::find(watched.begin(), watched.end(), fd));
    });
    // The claim was made before the watcher was set, so a socket already open must be reported to
    // a new watcher too.
    ASSERT_EQ(watched.size(), 1u);

    // The path is a link in the data folder, yet the folder to hold is the one its target lies in.
    // The checks below look there for the lock, the holder's name and a second socket.
    HoldPeopleFileFolder(SystemPath("osobne.dat"), false);
    FolderLock tool(m_elsewhere, kDataToolLockName);
    EXPECT_EQ(tool.tryLock(), FolderLock::State::Busy);
    EXPECT_EQ(LockHolderName(m_elsewhere), kProgramLockName);
    EXPECT_TRUE(ProgramListensAt(SocketPathOf(m_elsewhere)));
    EXPECT_EQ(watched.size(), 2u);

    // A people file in the data folder itself: the other folder is let go of.
    HoldPeopleFileFolder(SystemPath("new.dat"), true);
    // The same object that was refused above tries again: a busy answer does not spoil it for
    // later.
    EXPECT_EQ(tool.tryLock(), FolderLock::State::Held);
    EXPECT_EQ(watched.size(), 1u);
}

TEST_F(PeopleFolder, ASaveIntoAFolderOfAnotherProgramIsRefused)
{
    FolderLock other(m_elsewhere, kProgramLockName);
    ASSERT_EQ(other.tryLock(), FolderLock::State::Held);
    ProgramClaim claim(".");
    ASSERT_EQ(claim.claim(), ProgramClaim::Outcome::Claimed);
    // With false a folder in use elsewhere is tolerated, so reading can go on. With true the same
    // situation raises an error.
    EXPECT_NO_THROW(HoldPeopleFileFolder(SystemPath("osobne.dat"), false));
    EXPECT_THROW(HoldPeopleFileFolder(SystemPath("osobne.dat"), true), FolderInUseError);
    // The save makes this check by itself, without relying on its caller to hold the folder first.
    EXPECT_THROW(SavePeopleFile("osobne.dat"), FolderInUseError);
    EXPECT_EQ(ReadFile("elsewhere/osobne.dat"), "");
}

struct ToolLockCase {
    const char* name;
    std::function<void()> make; // puts something at .kelmorra.lock
    const char* holder;         // a holder of the lock for half a second, or nullptr
    int status;
    const char* message;
};

class ToolLock : public ::testing::TestWithParam<ToolLockCase> {};

TEST_P(ToolLock, TheDataToolWritesOnlyUnderTheFoldersLock)
{
    const ToolLockCase& row = GetParam();
    const TempFolder folder;
    WriteFile("osobne.dat", kPeople);
    row.make();
    // Created for each row, so the thread below has something to release, but locked only when the
    // row names a holder.
    auto held = std::make_unique<FolderLock>(Here(), row.holder ? row.holder : "");
    if (row.holder) {
        ASSERT_EQ(held->tryLock(), FolderLock::State::Held);
    }
    std::thread release([&held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        held.reset();
    });
    const auto start = std::chrono::steady_clock::now();
    const ToolRun run = RunTool("people new -o osobne.dat");
    // The clock starts after the thread, so part of the half second may have passed already. That
    // is why the check below asks for 400 ms and not 500.
    const auto took = std::chrono::steady_clock::now() - start;
    // Joined before the checks. The one ASSERT that could leave the test early stands before the
    // thread's start, since destroying an unjoined thread ends the process.
    release.join();
    // It waited for the other command, not wrote beside it.
    if (row.holder && std::string_view(row.holder) == kDataToolLockName) {
        EXPECT_GE(took, std::chrono::milliseconds(400));
    }
    EXPECT_EQ(run.status, row.status) << run.err;
    EXPECT_TRUE(Has(run.err, row.message)) << run.err;
    if (row.status == 0) {
        // A new people file is the head alone, without records, so the size shows that the old
        // text was replaced and not written over in part.
        EXPECT_EQ(ReadFile("osobne.dat").size(), kPeopleFileHeadSize);
    } else {
        EXPECT_EQ(ReadFile("osobne.dat"), kPeople);
        EXPECT_TRUE(Has(run.err, Here())) << run.err;
    }
}

// The holder's name decides: the tool waits for another command of its own, but refuses beside the
// program, although both let go after the same half second. At the hard link nobody holds the lock
// and it could be taken, yet the tool still refuses, because it cannot write its lines there.
INSTANTIATE_TEST_SUITE_P(
    DataTool, ToolLock,
    ::testing::Values(
        ToolLockCase{"a free folder", [] {}, nullptr, 0, ""},
        ToolLockCase{"another command of the tool for a moment", [] {}, kDataToolLockName, 0, ""},
        ToolLockCase{"a program without a socket", [] {}, kProgramLockName, 1, "Kelmorra is running in this folder"},
        ToolLockCase{"a hard link at the lock file", [] { ASSERT_EQ(::link("osobne.dat", kLockFileName), 0); }, nullptr,
                     1, "not a lock file of this user's"},
        ToolLockCase{"a symbolic link at the lock file", [] { ASSERT_EQ(::symlink("osobne.dat", kLockFileName), 0); },
                     nullptr, 1, "not a lock file of this user's"}),
    RowName());

} // namespace
} // namespace kelmorra::test
