// SPDX-License-Identifier: GPL-3.0-or-later
// "kelmorra-data today" prints what the main window shows: the tool runs on the same folder and
// day as the program, and its lines are compared with the window's own labels and report.
#include "support/PeopleFixture.h"

#include "app/Unit1.h"

#include <QFrame>
#include <QProcess>
#include <QTextEdit>

#include <algorithm>

namespace {

// Each row fills a data folder with four files, starts the program on a fixed day and reads its
// texts through Form1. The tool then runs as a separate process on the same folder and date, and
// the two lists of lines must be equal. The helpers here build the settings and people files and
// turn each side's output into such a list. The window can be read only between StartProgram and
// the StopProgram in cleanup.
std::string SettingsFile(int mainCalendar, int showMode)
{
    kelmorra::SettingsRecord record;
    kelmorra::ApplyDefaultSettings(record);
    record.MainCalendar = mainCalendar;
    record.ShowMode = static_cast<std::uint8_t>(showMode);
    record.ShowLanguage[0] = 1;
    record.ShowLanguage[1] = 1;
    // The file is the record's memory image. The explicit length keeps the zero bytes inside it,
    // which would end a plain C string.
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// Months in these records count from 0, so 5 is June and 2 is March. On 29 June, Ján's day is
// today and Eva's is four days ahead; on 29 February, Ľudo's day is today and Ján's second event
// is one day ahead.
std::string People()
{
    kelmorra::PersonRecord jan = FixturePerson("Ján", "Novák", 29, 5); // 29 June, "týždeň"
    jan.Events[1].Day = 1;
    jan.Events[1].Month = 2; // name day 1 March, "4 dni"
    jan.Events[1].Enabled = 1;
    jan.Events[1].WarnIndex = 3;
    kelmorra::PersonRecord eva = FixturePerson("Eva", "Malá", 3, 6); // 3 July
    // With the nickname shown, the report names her "Evka", which is what the reminder count looks
    // for.
    eva.Nickname.assign("Evka");
    eva.ShowNickname = 1;
    kelmorra::PersonRecord leap = FixturePerson("Ľudo", "Priestupný", 29, 1);
    return FixturePeopleFile({jan, eva, leap});
}

// What the main window shows, in the order of its texts: each label after its caption, the
// great-days panel line by line, then the report box.
QStringList WindowLines()
{
    const auto t = [](const char* name) { return TextOf(Form1, name); };
    QStringList lines = {t("Label1") + ' ' + t("Label2"), t("Label8") + ' ' + t("Label9"),
                         t("Label6") + ' ' + t("Label7")};
    // With the panel hidden the summary is just these three lines, and the tool has to stop there
    // too.
    if (Child<QFrame>(Form1, "Panel1")->isHidden())
        return lines;
    // Label numbers do not follow the reading order: Label15 and Label16 close the second and
    // fourth lines. The empty string at the end is the blank line before the report.
    lines << t("Label11") + ' ' + t("Label12")
          << t("Label17") + ' ' + t("Label18") + ' ' + t("Label19") + ' ' + t("Label15")
          << t("Label13") + ' ' + t("Label14")
          << t("Label20") + ' ' + t("Label21") + ' ' + t("Label22") + ' ' + t("Label16") << QString();
    // An empty report still adds one empty line, because split keeps empty parts. ToolLines splits
    // in the same way, so blank lines count on both sides.
    lines << Child<QTextEdit>(Form1, "RichEdit1")->toPlainText().split(u'\n');
    return lines;
}

QStringList ToolLines(const QString& folder, const QString& date, QString* errors)
{
    QProcess tool;
    tool.start(QStringLiteral(KELMORRA_DATA_TOOL),
               {QStringLiteral("today"), QStringLiteral("--folder"), folder, QStringLiteral("--date"), date});
    // A failed start, a timeout after 30 seconds, a crash and a nonzero exit all land here. The
    // exit suffix keeps the text from being empty even when the tool wrote nothing to standard
    // error, so the caller's comparison fails.
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        *errors = QString::fromUtf8(tool.readAllStandardError()) + QStringLiteral(" (exit %1)").arg(tool.exitCode());
    QString out = QString::fromUtf8(tool.readAllStandardOutput());
    // Only the newline that ends the last line goes; "a\n\n" still gives "a" and an empty line.
    if (out.endsWith(u'\n'))
        out.chop(1);
    return out.split(u'\n');
}

} // namespace

class TodayTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each row, even one that failed and returned early, so the next row
    // can start the program afresh.
    void cleanup() { StopProgram(); }

    void theToolPrintsTheMainWindowsSummary_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("mainCalendar");
        QTest::addColumn<int>("showMode");
        QTest::addColumn<int>("reminders");
        QTest::newRow("a summer day with a birthday today and one ahead") << "2026-06-29" << 0 << 0 << 2;
        QTest::newRow("29 February of a leap year, the name day of 1 March") << "2024-02-29" << 1 << 0 << 2;
        // The earliest great day in the fixture is 2 February, so nothing in the year comes before
        // this date.
        QTest::newRow("1 January: no great day before, the blank calendar") << "2026-01-01" << 2 << 0 << 0;
        // The date is that of the first row, yet no reminder is expected, since WindowLines leaves
        // the report out when the panel is hidden.
        QTest::newRow("the panel and the report hidden") << "2026-06-29" << 0 << 1 << 0;
    }

    void theToolPrintsTheMainWindowsSummary()
    {
        QFETCH(QString, date);
        QFETCH(int, mainCalendar);
        QFETCH(int, showMode);
        QFETCH(int, reminders);
        DataFolder folder;
        folder.write("ndata.dat", FixtureNameDayDb({{"Slovenský", 1, {{180, "Peter"}, {60, "Albín"}}},
                                                    {"Český", 1, {{180, "Petr"}}},
                                                    {"Slovenský", 0, {{180, "Pavol"}}}}));
        folder.write("wdata.dat", std::string(";test\r\n02.02.00.00.Imbolc-prebudzanie\r\n"
                                              "21.06.00.00.Litha-slnovrat\r\n01.08.00.00.Lughnasadh-zatva\r\n"));
        folder.write("nastav.dat", SettingsFile(mainCalendar, showMode));
        folder.write("osobne.dat", People());
        const QStringList y_m_d = date.split(u'-');
        // Here months count from 1, unlike in the people records: "2026-06-29" becomes 2026, 6,
        // 29. The list that comes back must be empty.
        QCOMPARE(StartProgram(kelmorra::CivilDate{y_m_d[0].toInt(), y_m_d[1].toInt(), y_m_d[2].toInt()}),
                 QStringList());

        const QStringList window = WindowLines();
        QString errors;
        const QStringList printed = ToolLines(folder.path(), date, &errors);
        QCOMPARE(errors, QString());
        QCOMPARE(printed, window);
        // The captions are the ones the window has always shown, word for word.
        const QStringList captions{
            "Dnes je: ", "Kalendár: ", "Sviatok má: ", "Posledný: ", "(p. ", "Najbližší: ", "(o "};
        const QStringList ends{"", "", "", "", " dňami) ", "", " dní) "};
        // The smaller size covers both shapes: three lines with the panel hidden, otherwise the
        // seven captioned lines without the blank and the report. An empty entry in ends matches
        // any line.
        for (qsizetype i = 0; i < std::min(printed.size(), captions.size()); ++i) {
            QVERIFY2(printed[i].startsWith(captions[i]), qPrintable(printed[i]));
            QVERIFY2(printed[i].contains(ends[i]), qPrintable(printed[i]));
        }
        // The fixture shows what it is meant to: the reminders' name lines are there.
        QCOMPARE(window.count(QStringLiteral("Ján Novák")) + window.count(QStringLiteral("Evka")) +
                     window.count(QStringLiteral("Ľudo Priestupný")),
                 reminders);
    }
};

KELMORRA_UI_TEST_MAIN(TodayTest)
#include "engine/state.h"
#include "tst_today.moc"
