#pragma once
// One program per data folder: two programs on one folder would each save their own tables over
// the other's changes. The first program in a folder holds a lock file there and answers on a
// local socket named after the folder and the user; a later start in the same folder asks it to
// come to the front and ends.
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Claimed,    // this program is the one in the folder, for as long as the object lives
        HandedOver, // the program already running there raised its main window
        Unreachable // the folder is locked but its program does not answer; a message said so
    };

    // For the data folder `folder` (the program works in its current directory).
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Tries the running program first, then the lock. Touches no file but the lock file, and that
    // only when this program becomes the one.
    Outcome claim();

    // Start-up's one call, before any window is made and any data file is read: nothing when this
    // program goes on (the claim then lasts as long as the application), else the status the
    // program ends with: 0 when it handed over, 1 when the folder's program did not answer.
    static std::optional<int> ClaimCurrentFolder();

    // The socket's name: the user and the folder's canonical path.
    static QString ServerName(const QString& folder);
    // The lock file in the folder.
    static QString LockFileName(const QString& folder);

private:
    class FolderLock;
    enum class Answer { None, Done, Silent };
    Answer askRunningProgram();
    void listen();
    void answer();

    QString m_folder;
    QString m_serverName;
    std::unique_ptr<FolderLock> m_lock;
    int m_listening = -1; // the socket the program answers on
};
