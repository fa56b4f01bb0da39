// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line, run as a user runs it from a terminal: without a display and in a
// folder without data, so that starting the windows would fail or hang instead of exiting.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An X display that no server answers on: no lock file and no socket for its number. Numbers from
// 613 on, away from those that virtual servers take first (99 up).
QString DeadDisplay()
{
    for (int n = 613;; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) &&
            !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            return QStringLiteral(":%1").arg(n);
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void answersAndExits_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");    // a part of what is printed on stdout
        QTest::addColumn<QString>("errors"); // a part of what is printed on stderr; empty: nothing
        QTest::newRow("--help lists both options") << QStringList{"--help"} << 0 << "--version"
                                                   << "";
        QTest::newRow("-h is --help") << QStringList{"-h"} << 0 << "Použitie: kelmorra"
                                      << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "kelmorra 1.2.1\n"
                                   << "";
        QTest::newRow("-v is --version") << QStringList{"-v"} << 0 << "kelmorra 1.2.1\n"
                                         << "";
        QTest::newRow("an unknown option, quoted as given") << QStringList{"--bogus"} << 2 << ""
                                                            << "'--bogus'";
        QTest::newRow("an unknown option with a value") << QStringList{"--bogus=1"} << 2 << ""
                                                        << "'--bogus'";
        QTest::newRow("a Qt option is no option of the program") << QStringList{"-platform", "offscreen"} << 2 << ""
                                                                 << "'-platform'";
        QTest::newRow("a file name") << QStringList{"osobne.dat"} << 2 << ""
                                     << "'osobne.dat'";
        QTest::newRow("--version with more") << QStringList{"--version", "extra"} << 2 << ""
                                             << "'extra'";
    }
    void answersAndExits()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, errors);
        QTemporaryDir empty;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(empty.path());
        program.start(QStringLiteral(KELMORRA_PROGRAM), arguments);
        QVERIFY(program.waitForFinished(30000));
        const QString stdoutText = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString stderrText = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        if (out.isEmpty())
            QCOMPARE(stdoutText, QString());
        else
            QVERIFY2(stdoutText.contains(out), qPrintable(stdoutText));
        if (errors.isEmpty())
            QCOMPARE(stderrText, QString());
        else
            QVERIFY2(stderrText.contains(errors), qPrintable(stderrText));
    }

    // A display that names no server (and no Wayland display): a message and status 1, not an
    // abort and a core dump.
    void withoutADisplayItSaysSoAndEnds()
    {
        QTemporaryDir empty;
        QTemporaryDir runtime;
        const QString display = DeadDisplay();
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(empty.path());
        program.start(QStringLiteral(KELMORRA_PROGRAM), QStringList());
        QVERIFY(program.waitForFinished(30000));
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QCOMPARE(errors, QStringLiteral("kelmorra: no display: could not connect to display %1\n").arg(display));
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
        // Nothing was written into the folder.
        QCOMPARE(QDir(empty.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
