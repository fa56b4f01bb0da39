// The program's command line, run as a user runs it from a terminal: without a display and in a
// folder without data, so that starting the windows would fail or hang instead of exiting.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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
        QTest::newRow("an unknown option") << QStringList{"--bogus"} << 2 << ""
                                           << "'bogus'";
        QTest::newRow("a Qt option is no option of the program") << QStringList{"-platform", "offscreen"} << 2 << ""
                                                                 << "'platform'";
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
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
