// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Unit1.h"

#include "app/SavePolicy.h"
#include "app/Version.h"
#include "engine/people.h"
#include "engine/refresh.h"
#include "engine/reminders.h"
#include "engine/settings.h"
#include "engine/state.h"
#include "engine/summary.h"
#include "engine/today.h"
#include "widgets/Accessibility.h"
#include "widgets/Activation.h"
#include "widgets/ClickLabel.h"
#include "widgets/DesktopNotifier.h"
#include "widgets/ErrorBox.h"
#include "widgets/QtText.h"
#include "widgets/Widgets.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

#include <algorithm>
#include <span>

TForm1* Form1 = nullptr;

namespace {
// The client area within the window's outer size of 308 x 441.
constexpr QSize kClientSize(300, 414);
// The report box shows eight lines; this many make a start in any font and size of its lines.
constexpr std::size_t kReportLinesBeforeFirstPaint = 40;
} // namespace

TForm1::TForm1() : QWidget(nullptr)
{
    Form1 = this;
    // Screen readers announce it as the program's main window.
    SetAccessibleRole(this, QAccessible::Window);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kelmorra v" KELMORRA_VERSION));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(FormFont());
    resize(kClientSize);

    const QFont bold10 = FormFont(10, true);
    const QFont bold8 = FormFont(8, true);
    const kelmorra::MainCaptions& caption = kelmorra::kMainCaptions;
    Label1 = MakeLabel(this, "Label1", ToQString(caption.today), 8, 16);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("xxx:xxx:xxx"), 104, 12, bold10);
    Label3 = MakeLabel(this, "Label3", ToQString(caption.clock), 8, 32);
    Label4 = MakeLabel(this, "Label4", QStringLiteral("xxx:xxx:xxx"), 104, 30, bold10);
    Label8 = MakeLabel(this, "Label8", ToQString(caption.calendar), 8, 48);
    Label9 = new ClickLabel(this);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setFont(FormFont());
    Label9->setCursor(Qt::PointingHandCursor);
    Label9->move(104, 48);
    SetCaption(Label9, QStringLiteral("xxx"));
    Label9->setAccessibleName(QStringLiteral("Kalendár"));
    Label6 = MakeLabel(this, "Label6", ToQString(caption.names), 8, 72);
    Label7 = MakeLabel(this, "Label7", QStringLiteral("xxx:xxx:xxx"), 104, 70, bold10, kMaroon);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);
    Panel1->setGeometry(8, 104, 281, 121);
    Label5 = MakeLabel(Panel1, "Label5", ToQString(caption.greatDays), 96, 12, bold8);
    Label11 = MakeLabel(Panel1, "Label11", ToQString(caption.last), 8, 36, bold8);
    Label12 = MakeLabel(Panel1, "Label12", QStringLiteral("xxx"), 96, 33, bold10, kOlive);
    Label15 = MakeLabel(Panel1, "Label15", QStringLiteral("xxx"), 96, 53, bold8, kOlive);
    Label17 = MakeLabel(Panel1, "Label17", ToQString(caption.daysSince), 8, 52);
    Label18 = MakeLabel(Panel1, "Label18", QStringLiteral("00"), 22, 52, FormFont(), kMaroon);
    Label19 = MakeLabel(Panel1, "Label19", ToQString(caption.daysSinceEnd), 38, 52);
    Label13 = MakeLabel(Panel1, "Label13", ToQString(caption.next), 8, 76, bold8);
    Label14 = MakeLabel(Panel1, "Label14", QStringLiteral("xxx"), 96, 73, bold10, kGreen);
    Label16 = MakeLabel(Panel1, "Label16", QStringLiteral("xxx"), 96, 92, bold8, kGreen);
    Label20 = MakeLabel(Panel1, "Label20", ToQString(caption.daysUntil), 8, 92);
    Label21 = MakeLabel(Panel1, "Label21", QStringLiteral("00"), 23, 92, FormFont(), kMaroon);
    Label22 = MakeLabel(Panel1, "Label22", ToQString(caption.daysUntilEnd), 40, 92);
    // The calendar and the day counts read as whole phrases ("Kalendár: Slovenský", "(p. 8 dňami)");
    // the pieces around them are not read.
    for (QLabel* piece : {Label8, Label17, Label19, Label20, Label22})
        HideFromScreenReaders(piece);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(8, 248, 281, 113);
    RichEdit1->setFont(FormFont());
    RichEdit1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setAcceptRichText(false);
    // The report is paper in every colour scheme: black default text on white, so that its lines
    // in the box's default style and its black and red lines read alike everywhere.
    QPalette paper = RichEdit1->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        paper.setColor(group, QPalette::Base, Qt::white);
        paper.setColor(group, QPalette::Text, Qt::black);
    }
    RichEdit1->setPalette(paper);
    // Tab moves on to the next control: the user reads the report far more than types in it.
    RichEdit1->setTabChangesFocus(true);
    RichEdit1->setAccessibleName(QStringLiteral("Dnešný prehľad"));
    // The report stays editable, but the window starts with the keyboard focus on itself, not in
    // the report: no caret blinks there until the user clicks it or moves there with Tab.
    setFocus(Qt::OtherFocusReason);

    SpeedButton1 =
        MakeSpeedButton(this, "SpeedButton1", Glyph::Settings, QStringLiteral("Nastavenia"), QRect(8, 376, 23, 22));
    SpeedButton2 =
        MakeSpeedButton(this, "SpeedButton2", Glyph::People, QStringLiteral("Ľudia"), QRect(32, 376, 23, 22));
    SpeedButton3 =
        MakeSpeedButton(this, "SpeedButton3", Glyph::About, QStringLiteral("O programe"), QRect(96, 376, 23, 22));
    SpeedButton4 =
        MakeSpeedButton(this, "SpeedButton4", Glyph::Exit, QStringLiteral("Koniec"), QRect(216, 376, 71, 22));
    SpeedButton4->setText(QStringLiteral("Koniec"));
    SpeedButton4->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    connect(Timer1, &QTimer::timeout, this, Handler(this, &TForm1::Timer1Timer));
    connect(SpeedButton1, &QToolButton::clicked, this, Handler(this, &TForm1::SpeedButton1Click));
    connect(Label9, &ClickLabel::clicked, this, Handler(this, &TForm1::Label9Click));
    connect(SpeedButton2, &QToolButton::clicked, this, Handler(this, &TForm1::SpeedButton2Click));
    connect(SpeedButton3, &QToolButton::clicked, this, Handler(this, &TForm1::SpeedButton3Click));
    connect(SpeedButton4, &QToolButton::clicked, this, Handler(this, &TForm1::SpeedButton4Click));
    // Ctrl+Q, in any window of the program, ends it as "Koniec" does.
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    quit->setObjectName(QStringLiteral("QuitShortcut"));
    quit->setContext(Qt::ApplicationShortcut);
    connect(quit, &QShortcut::activated, this, Handler(this, &TForm1::SpeedButton4Click));
    connect(&ActivationWatcher::instance(), &ActivationWatcher::activated, this, [this](QWindow* window) {
        if (window == windowHandle())
            RunHandler([this] { FormActivate(); });
    });

#if QT_CONFIG(sessionmanager)
    connect(
        qApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager& manager) {
            // A question needs the session manager's leave, and the manager waits until released.
            const bool ask = kelmorra::PeopleChanged() && PeopleSaveWouldAsk() && manager.allowsInteraction();
            SaveAtSessionEnd(ask);
            if (ask)
                manager.release();
        },
        Qt::DirectConnection);
#endif

    kelmorra::AttachMainDisplay(this);
    Timer1->start();
    RunHandler([this] { FormCreate(); });
    RunHandler([] { ReportPeopleFileAtStartUp(); });
}

TForm1::~TForm1()
{
    if (kelmorra::AttachedMainDisplay() == this)
        kelmorra::AttachMainDisplay(nullptr);
    Form1 = nullptr;
}

void TForm1::FormCreate()
{
    kelmorra::LoadSettings();
    kelmorra::RefreshToday();
}

void TForm1::FormActivate() { kelmorra::MainSummary(); }

void TForm1::Timer1Timer()
{
    ShowTime(kelmorra::CurrentLongTime());
    // Past midnight the date, the names and the reminders move on to the new day.
    if (kelmorra::TodayChanged())
        kelmorra::RefreshToday();
}

// The other windows are built just after the first paint; an input that the window system had
// queued before that paint could come first, so each step that opens one makes sure it is there.
void TForm1::SpeedButton1Click()
{
    if (OpenSettings)
        OpenSettings();
}

void TForm1::Label9Click()
{
    if (OpenSettings)
        OpenSettings();
}

void TForm1::SpeedButton2Click()
{
    if (OpenRecords)
        OpenRecords();
}

void TForm1::SpeedButton3Click()
{
    if (OpenHistory)
        OpenHistory();
}

void TForm1::SpeedButton4Click() { close(); }

void TForm1::showEvent(QShowEvent* event)
{
    if (!m_placed) {
        m_placed = true;
        CenterOnScreen(this);
    }
    QWidget::showEvent(event);
}

// Every way of ending the program ("Koniec", the close box, the desktop's close) comes here.
void TForm1::closeEvent(QCloseEvent* event)
{
    if (!MayEnd()) {
        event->ignore();
        return;
    }
    event->accept();
    QCoreApplication::quit();
}

bool TForm1::MayEnd()
{
    if (!kelmorra::PeopleChanged())
        return true;
    const auto answer = ErrorBox::Ask(QStringLiteral("Databáza osôb má neuložené zmeny. Uložiť ich pred koncom?"),
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer == QMessageBox::No)
        return true;
    if (answer != QMessageBox::Yes)
        return false;
    // A failed save is reported here, so that the close is refused rather than half done.
    try {
        return SavePeopleAsking();
    } catch (const std::exception& error) {
        ErrorBox::Show(error);
        return false;
    }
}

void TForm1::SaveAtSessionEnd(bool mayAsk)
{
    RunHandler([mayAsk] { SavePeopleAtSessionEnd(mayAsk); });
}

void TForm1::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_painted) {
        m_painted = true;
        // Queued behind what the first paint starts (the other windows at the program's start).
        emit FirstPainted();
        QTimer::singleShot(0, this, [this] { DrawRestOfReport(); });
        QTimer::singleShot(0, this, [this] { NotifyTodayIfNew(); });
    }
}

void TForm1::NotifyTodayIfNew()
{
    if (!m_painted || m_shownDate.isEmpty() || m_shownDate == m_notifiedDate)
        return;
    m_notifiedDate = m_shownDate;
    QStringList lines{ToQString(kelmorra::kMainCaptions.names) + u' ' + m_shownNames};
    for (const kelmorra::EventReminder& reminder :
         kelmorra::EventReminders(kelmorra::PeopleDb, kelmorra::TodayInfo.dayOfYear))
        lines << ToQString(reminder.name) + ToQString(reminder.message);
    if (!m_notifier) {
        m_notifier = new DesktopNotifier(this);
        connect(m_notifier, &DesktopNotifier::clicked, this, [this] { BringToFront(this); });
    }
    m_notifier->notify(m_shownDate, lines.join(u'\n'));
}

void TForm1::ShowDate(const std::string& text)
{
    m_shownDate = ToQString(text);
    SetCaption(Label2, m_shownDate);
}

void TForm1::ShowTime(const std::string& text) { SetCaption(Label4, ToQString(text)); }

void TForm1::ShowSummary(const kelmorra::SummaryView& summary)
{
    // The same summary again (every activation renders one) is drawn again only over a report the
    // user has typed in.
    const bool unchanged = m_shownSummary && *m_shownSummary == summary && !RichEdit1->document()->isModified();
    if (!unchanged) {
        Panel1->setVisible(summary.panelAndReportVisible);
        RichEdit1->setVisible(summary.panelAndReportVisible);
        m_shownNames = ToQString(summary.names);
        SetFittedCaption(Label7, m_shownNames, kClientSize.width() - 4);
        SetCaption(Label9, ToQString(summary.calendarTitle));
        Label9->setAccessibleName(ToQString(kelmorra::kMainCaptions.calendar) + u' ' + Label9->text());
        DrawReport(summary.report);
        const int panelRight = Panel1->width() - Panel1->frameWidth() - 2;
        SetFittedCaption(Label12, ToQString(summary.lastName), panelRight);
        SetFittedCaption(Label15, ToQString(summary.lastDescription), panelRight);
        SetCaption(Label18, ToQString(summary.lastDays));
        Label18->setAccessibleName(Phrase({Label17, Label18, Label19}));
        SetFittedCaption(Label14, ToQString(summary.nextName), panelRight);
        SetFittedCaption(Label16, ToQString(summary.nextDescription), panelRight);
        SetCaption(Label21, ToQString(summary.nextDays));
        Label21->setAccessibleName(Phrase({Label20, Label21, Label22}));
        m_shownSummary = summary;
    }
    if (m_painted && m_shownDate != m_notifiedDate)
        QTimer::singleShot(0, this, [this] { NotifyTodayIfNew(); });
}

int TForm1::PointsOfPixels(int pixels, int dpi) { return (2 * pixels * 72 + dpi) / (2 * dpi); }

void TForm1::DrawReport(const std::vector<kelmorra::ReportLine>& report)
{
    // Before the window's first paint only the first lines go in, the ones the box shows; the
    // rest follow that paint (a full people file makes thousands of lines, most of the start-up's
    // work otherwise).
    m_reportLinesDrawn = m_painted ? report.size() : std::min(report.size(), kReportLinesBeforeFirstPaint);
    FillReport(std::span(report).first(m_reportLinesDrawn), true);
}

void TForm1::DrawRestOfReport()
{
    if (!m_shownSummary || m_reportLinesDrawn >= m_shownSummary->report.size())
        return;
    const std::span rest = std::span(m_shownSummary->report).subspan(m_reportLinesDrawn);
    m_reportLinesDrawn = m_shownSummary->report.size();
    FillReport(rest, false);
}

void TForm1::FillReport(std::span<const kelmorra::ReportLine> lines, bool anew)
{
    // The box keeps its one document, filled in one step without undo: the filling is no edit of
    // the user's. While it is filled the document has no page size, so that its layout ignores
    // the filling; given its size back, the layout sets out the first lines at once (what the box
    // shows) and the rest in steps once the program is idle.
    QTextDocument* document = RichEdit1->document();
    const QSizeF pageSize = document->pageSize();
    document->setPageSize(QSizeF(0, 0));
    document->setUndoRedoEnabled(false);
    // A new report empties the document whole, its store of text too, which the removal of the
    // text alone would keep growing.
    if (anew)
        document->clear();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    const int dpi = RichEdit1->logicalDpiY();
    bool first = anew;
    for (const kelmorra::ReportLine& line : lines) {
        QTextCharFormat format;
        if (!line.boxDefault) {
            format.setForeground(QColor(line.color.r, line.color.g, line.color.b));
            format.setFontPointSize(PointsOfPixels(line.heightPx, dpi));
            format.setFontWeight(line.bold ? QFont::Bold : QFont::Normal);
        }
        if (first)
            cursor.setBlockCharFormat(format);
        else
            cursor.insertBlock(QTextBlockFormat(), format);
        first = false;
        cursor.insertText(ToQString(line.text), format);
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);
    document->setModified(false);
    if (anew) {
        // Shown from its first line, and what the user types next is in the box's own style. The
        // box's cursor went along to the end with the lines; moved back while there is no layout,
        // it does not make the layout set out every line to find the place it leaves.
        RichEdit1->setTextCursor(QTextCursor(document));
        RichEdit1->setCurrentCharFormat(QTextCharFormat());
    }
    document->setPageSize(pageSize);
}

void TForm1::SetAlphaBlendValue(std::uint8_t value)
{
    m_alphaValue = value;
    ApplyOpacity();
}

void TForm1::SetAlphaBlend(bool on)
{
    m_alphaOn = on;
    ApplyOpacity();
}

void TForm1::ApplyOpacity()
{
    const int alpha = std::max(m_alphaValue, kelmorra::kLowestShownAlpha);
    setWindowOpacity(m_alphaOn ? alpha / 255.0 : 1.0);
}
