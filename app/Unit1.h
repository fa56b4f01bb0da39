// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: today's date and clock, the main calendar's names, the great days and the report.
#include "engine/display.h"
#include "engine/summary.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <span>
#include <vector>

class ClickLabel;
class DesktopNotifier;
class QFrame;
class QLabel;
class QTextEdit;
class QTimer;
class QToolButton;
namespace kelmorra {
struct ReportLine;
}

class TForm1 : public QWidget, public kelmorra::MainDisplay {
    Q_OBJECT
public:
    TForm1();
    ~TForm1() override;

    // What the engine shows here.
    void ShowDate(const std::string& text) override;
    void ShowTime(const std::string& text) override;
    void ShowSummary(const kelmorra::SummaryView& summary) override;
    void SetAlphaBlendValue(std::uint8_t value) override;
    void SetAlphaBlend(bool on) override;

    // The desktop session ends: unsaved people edits are saved without a question. Where the save
    // policy would ask (a failed load, an outside change) it asks when `mayAsk`; what is not saved
    // over the file goes to NAME.unsaved (SavePeopleAtSessionEnd).
    void SaveAtSessionEnd(bool mayAsk);

    // Points for a font height in pixels at `dpi` pixels per inch, to the nearest point, a half up.
    static int PointsOfPixels(int pixels, int dpi);

    // The steps into the other windows, set by the program where it builds the windows. Each makes
    // sure the other windows exist first. Plain callables: an error raised in one ends the handler
    // that called it, and the error box shows it.
    std::function<void()> OpenSettings; // the settings window
    std::function<void()> OpenRecords;  // the records list, filled anew
    std::function<void()> OpenHistory;  // the About window on its history

signals:
    // The window has been painted for the first time (sent once, from inside that paint).
    void FirstPainted();

public slots:
    void FormCreate();
    void FormActivate();
    void Timer1Timer();
    void SpeedButton1Click();
    void Label9Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Sends the desktop notification of today's names and reminders when the date shown is not the
    // one last notified: at start-up and when the day changes. Runs only after the first paint, so
    // that talking to the session bus never delays the window.
    void NotifyTodayIfNew();

    void DrawReport(const std::vector<kelmorra::ReportLine>& report);
    // The lines of the shown report that DrawReport left for after the first paint.
    void DrawRestOfReport();
    // Puts report lines into the box: in place of what it holds (`anew`), or behind it.
    void FillReport(std::span<const kelmorra::ReportLine> lines, bool anew);
    void ApplyOpacity();
    // Whether the program may end now: unsaved people edits are saved or dropped as the user says.
    bool MayEnd();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    ClickLabel* Label9 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* Label20 = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* Label22 = nullptr;
    QTextEdit* RichEdit1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QTimer* Timer1 = nullptr;

    std::uint8_t m_alphaValue = 255;
    bool m_alphaOn = false;
    bool m_placed = false;

    bool m_painted = false;
    QString m_shownDate;
    QString m_shownNames;
    QString m_notifiedDate;
    DesktopNotifier* m_notifier = nullptr;
    // What the window shows: an activation renders the summary again, mostly the same one (the
    // first comes before the first paint and renders what the creation just drew).
    std::optional<kelmorra::SummaryView> m_shownSummary;
    // How many of its report's lines the box holds.
    std::size_t m_reportLinesDrawn = 0;
};

// The main window, valid from the moment its construction begins.
extern TForm1* Form1;
