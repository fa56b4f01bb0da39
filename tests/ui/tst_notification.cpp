// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop notification of today's names and reminders, sent to a notification service on a
// session bus of the test's own (a private dbus-daemon), or to none.
#include "support/PeopleFixture.h"

#include "app/Unit1.h"
#include "app/Unit7.h"
#include "engine/refresh.h"
#include "engine/today.h"
#include "widgets/Widgets.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// What a notification service is asked.
struct NotifyCall {
    // The fields stand in the order in which Notify fills them by position, so a new field or
    // another order has to be matched there. Hints and timeout are not kept.
    QString app;
    uint replaces = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
};

} // namespace

// A notification service that records its calls.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QList<NotifyCall> calls;

public slots:
    // Qt matches a D-Bus call to a slot by its argument types, so the unused hints and timeout
    // must stay in the signature or the call would not arrive.
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& /*hints*/, int /*timeout*/)
    {
        calls.append({app, replaces, icon, summary, body, actions});
        // The call is already counted here, so the first notification gets 40 + 1 = 41. A call
        // that replaces one gets that one's number back, as the notification specification asks.
        return replaces != 0 ? replaces : 40 + static_cast<uint>(calls.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    void CloseNotification(uint) {}
};

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kName = QStringLiteral("org.freedesktop.Notifications");

// A session bus of the test's own (dbus-daemon with a session bus's configuration, less the
// folders of services to start on demand): nothing on it but what the test puts there.
class PrivateBus {
public:
    // The configuration file is closed before the daemon starts, so that it finds the whole text.
    // The socket lies in the temporary folder, apart from the user's own bus.
    PrivateBus()
    {
        const QString config = m_dir.filePath(QStringLiteral("session.conf"));
        QFile file(config);
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                                  "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                       .arg(m_dir.path())
                       .toUtf8());
        file.close();
        // With --nofork the daemon stays the process that QProcess started, so the destructor can
        // end it. --print-address=1 writes the address to standard output, where it is read below.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        // Reading too early would give an empty address, so both the start and the first output
        // are waited for, up to ten seconds each. Without a bus no test here makes sense, hence
        // the fatal exit.
        if (!m_daemon.waitForStarted(10000) || !m_daemon.waitForReadyRead(10000))
            qFatal("dbus-daemon did not start: %s", qPrintable(m_daemon.errorString()));
        address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // The daemon is ended and waited for before the members go, so it is normally no longer
        // running when its folder is removed.
        m_daemon.terminate();
        m_daemon.waitForFinished(5000);
    }

    QString address;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
};

// Points to a local of main, so it is valid only while the tests run.
PrivateBus* Bus = nullptr;

void WriteFixture(const DataFolder& folder, bool withPeople)
{
    // Months count from zero: Ján's day is 1 May, the fixed date, Eva's is 4 May and Ida's 20
    // November. The last is too far off for a reminder and must not appear in the body.
    std::vector<kelmorra::PersonRecord> persons;
    if (withPeople)
        persons = {FixturePerson("Ján", "Novák", 1, 4), FixturePerson("Eva", "Malá", 4, 4),
                   FixturePerson("Ida", "Ďaleká", 20, 10)};
    // 1 May is day 121, 2 May day 122.
    WritePeopleFixture(folder, FixturePeopleFile(persons), {{"Slovenský", 1, {{121, "Žigmund"}, {122, "Sabína"}}}});
}

} // namespace

class NotificationTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // The program stops while the service can still answer. The name and the object then leave
        // the bus before the service is deleted; the connection stays for the next test.
        StopProgram();
        if (m_service) {
            m_connection->unregisterService(kName);
            m_connection->unregisterObject(kPath);
            m_service.reset();
        }
    }

    // First, while no service is on the bus: the program must not notice.
    void withoutAServiceNothingIsShown()
    {
        DataFolder folder;
        WriteFixture(folder, true);
        QCOMPARE(StartProgram(kelmorra::CivilDate{2005, 5, 1}), QStringList());
        // Long enough for the call to have come back as an error.
        QTest::qWait(300);
        QCOMPARE(ErrorBox::TakeRecorded(), QStringList());
        QWidgetList shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                shown << w;
        // No error box or other window may have come up: the main window is the only one visible.
        QCOMPARE(shown, QWidgetList{Form1});
    }

    void startUpNotifiesTodaysNamesThenEachReminder_data()
    {
        QTest::addColumn<bool>("withPeople");
        QTest::addColumn<QString>("body");
        QTest::newRow("names and two reminders")
            << true
            << QStringLiteral("Sviatok má: Žigmund\nJán Novák má dnes sviatok \"Narodeniny\" !\n"
                              "Eva Malá bude mať sviatok \"Narodeniny\" už o 3 dni.  (4.5)");
        QTest::newRow("without reminders the names only") << false << QStringLiteral("Sviatok má: Žigmund");
    }
    void startUpNotifiesTodaysNamesThenEachReminder()
    {
        QFETCH(bool, withPeople);
        QFETCH(QString, body);
        // The service has to be on the bus before the program starts, because the notification is
        // sent during the start.
        startService();
        DataFolder folder;
        WriteFixture(folder, withPeople);
        QCOMPARE(StartProgram(kelmorra::CivilDate{2005, 5, 1}), QStringList());
        // The call travels over the bus and is delivered by the event loop, so it has to be waited
        // for.
        QTRY_COMPARE(m_service->calls.size(), 1);
        const NotifyCall& call = m_service->calls.front();
        QCOMPARE(call.app, QStringLiteral("Kelmorra"));
        QCOMPARE(call.icon, QStringLiteral("kelmorra"));
        // Zero means a new notification; there is no earlier one to replace.
        QCOMPARE(call.replaces, 0u);
        QCOMPARE(call.summary, TextOf(Form1, "Label2"));
        QVERIFY(call.summary.contains(QStringLiteral("2005")));
        QCOMPARE(call.body, body);
        // "default" is the key that the notification specification gives to a click on the
        // notification itself.
        QVERIFY(call.actions.contains(QStringLiteral("default")));
    }

    void aNewDayNotifiesAgainAnActivationDoesNot()
    {
        startService();
        DataFolder folder;
        WriteFixture(folder, false);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        QTRY_COMPARE(m_service->calls.size(), 1);
        const QString firstDay = m_service->calls.front().summary;

        // Away to another window of the program and back: the summary is drawn again, the day
        // is the same.
        ShowForm(Form7);
        Settle();
        ShowForm(Form1);
        // That nothing comes cannot be waited for as a condition, so the test gives an unwanted
        // second call 300 ms to arrive.
        QTest::qWait(300);
        QCOMPARE(m_service->calls.size(), 1);

        // 2 May is day 122, whose name is Sabína. Fixing the date alone does nothing to the
        // windows; RefreshToday makes the program take notice.
        kelmorra::FixCurrentDate(kelmorra::CivilDate{2005, 5, 2});
        kelmorra::RefreshToday();
        QTRY_COMPARE(m_service->calls.size(), 2);
        const NotifyCall& second = m_service->calls.back();
        QVERIFY(second.summary != firstDay);
        QCOMPARE(second.summary, TextOf(Form1, "Label2"));
        // The body must hold the new day's names alone, with nothing left of Žigmund.
        QCOMPARE(second.body, QStringLiteral("Sviatok má: Sabína"));
        // Yesterday's notification gives way to today's.
        QCOMPARE(second.replaces, 41u);
    }

    void clickingTheNotificationRaisesTheMainWindow()
    {
        startService();
        DataFolder folder;
        WriteFixture(folder, false);
        StartProgram(kelmorra::CivilDate{2005, 5, 1});
        QTRY_COMPARE(m_service->calls.size(), 1);
        // The main window is first put behind another one and minimized, so that the click has
        // both to restore and to activate it.
        ShowForm(Form7);
        QTRY_VERIFY(Form7->isActiveWindow());
        Form1->showMinimized();
        Settle();

        // Another notification's click is not ours.
        emitActionInvoked(7, QStringLiteral("default"));
        QTest::qWait(200);
        QVERIFY(!Form1->isActiveWindow());

        emitActionInvoked(41, QStringLiteral("default"));
        QTRY_VERIFY(Form1->isActiveWindow());
        QVERIFY(!Form1->isMinimized());
    }

private:
    void startService()
    {
        // Made once and used by all the tests. It is a connection of its own, apart from the
        // program's, so the calls really pass through the daemon.
        if (!m_connection)
            m_connection = std::make_unique<QDBusConnection>(
                QDBusConnection::connectToBus(Bus->address, QStringLiteral("notification-service")));
        QVERIFY(m_connection->isConnected());
        m_service = std::make_unique<NotificationService>();
        // The object goes up before the name: whoever sees the name on the bus can call the object
        // at once.
        QVERIFY(m_connection->registerObject(kPath, m_service.get(), QDBusConnection::ExportAllSlots));
        QVERIFY(m_connection->registerService(kName));
    }

    void emitActionInvoked(uint id, const QString& action)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.Notifications"), "ActionInvoked");
        // The order and types matter: an unsigned number, then a string, as the signal is
        // specified.
        signal << id << action;
        QVERIFY(m_connection->send(signal));
    }

    std::unique_ptr<QDBusConnection> m_connection;
    // Declared after the connection, so it is destroyed before it.
    std::unique_ptr<NotificationService> m_service;
};

int main(int argc, char** argv)
{
    Application application(argc, argv);
    ErrorBox::SetRecording(true);
    // Started before the test object exists and destroyed after it, so the service's connection
    // never outlives the daemon. Qt reads the address from the environment when the session bus is
    // first asked for, so it has to be set before a test starts the program.
    PrivateBus bus;
    Bus = &bus;
    // Before anything asks for the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toLocal8Bit());
    NotificationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_notification.moc"
