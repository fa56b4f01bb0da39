// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One program per data folder: two programs on one folder would each save their own tables over
// the other's changes. The folder is claimed before the application object exists
// (engine/claim.h): a second start in a folder where the program runs asks it to come to the front
// and ends without building any window. The program that claimed the folder answers its callers
// (engine/handover.h) once the application exists.
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class QSocketNotifier;
namespace kelmorra {
class ProgramClaim;
}

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Claimed,    // this program is the one in the folder, for as long as the object lives
        HandedOver, // the program already running there raised its main window
        Unreachable // the folder is locked but its holder does not let go; a message says so
    };

    // For the data folder `folder` (the program works in its current directory).
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Tries the running program first, then the lock, with the system's calls alone. When the
    // application object exists already, goes on as startAnswering() does.
    Outcome claim();
    // Needs the application object. After a claim that made this program the one, answers callers
    // from now on; for an unreachable folder, shows the message and returns false.
    bool startAnswering();

    // Start-up's first step, before the application object is built: nothing when this program
    // goes on, else the status the program ends with (0: it handed over).
    static std::optional<int> ClaimCurrentFolder();
    // Start-up's second step, once the application object exists: nothing when this program goes
    // on, else 1 when the folder's holder did not answer (a message said so).
    static std::optional<int> AnswerFromNowOn();

    // Lets go of what ClaimCurrentFolder() took (the lock file and the socket go), for a start that
    // ends before its application object exists.
    static void LetGoOfCurrentFolder();

    // The socket the folder's program answers on; empty when there can be none.
    static QString SocketPath(const QString& folder);
    // The lock file in the folder.
    static QString LockFileName(const QString& folder);

    // Brings the program's main window (or the question in front of it) to the front.
    static void Raise();

private:
    void watch(int fd, bool added);

    std::unique_ptr<kelmorra::ProgramClaim> m_claim;
    std::optional<Outcome> m_outcome;
    bool m_toolHeldFolder = false;
    bool m_answering = false;
    std::map<int, QSocketNotifier*> m_listening;
};
