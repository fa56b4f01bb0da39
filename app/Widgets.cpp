/*
 * Shared helpers that build labels and buttons at fixed positions, fit captions, read a combo
 * box's choice and show or centre windows. MakeLabel stores the label's font as a property, and
 * SetFittedCaption starts from that font; both set their text through SetCaption, which resizes
 * the label.
 */
#include "app/Widgets.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace {
// The font a label was laid out with, which a fitted caption may shrink from.
constexpr const char* kDesignFont = "kelmorraDesignFont";
} // namespace

QFont FormFont(int pointSize, bool bold, bool italic)
{
    QFont font(QStringLiteral("Liberation Sans"), pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, const QFont& font,
                  const QColor& color)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    // An invalid colour means the label keeps the palette it already has.
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    label->move(x, y);
    label->setProperty(kDesignFont, font);
    SetCaption(label, text);
    return label;
}

void SetCaption(QLabel* label, const QString& text)
{
    label->setText(text);
    label->adjustSize();
}

void SetFittedCaption(QLabel* label, const QString& text, int rightEdge)
{
    // Starting from the stored font rather than the current one lets a short caption return to
    // full size after a long one had shrunk it.
    QFont font = label->property(kDesignFont).value<QFont>();
    const int room = rightEdge - label->x();
    // With the label at x 150 and a right edge of 200 there is room for 50 pixels: a text 60 wide
    // at 10 points is tried at 9, then 8, until it fits. It stops at 6 points even if the text is
    // still too wide. A font set in pixels reports -1 points and is left alone.
    while (font.pointSize() > 6 && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPointSize(font.pointSize() - 1);
    // The font goes first because SetCaption measures the label with it.
    label->setFont(font);
    SetCaption(label, text);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setGeometry(geometry);
    return button;
}

QToolButton* MakeSpeedButton(QWidget* parent, const char* name, Glyph glyph, const QString& hint,
                             const QRect& geometry)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(GlyphIcon(glyph));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(hint);
    button->setGeometry(geometry);
    return button;
}

int ListChoice(const QComboBox* list)
{
    const int index = list->currentIndex();
    const QString text = list->currentText();
    // The current index wins while its text matches, which keeps duplicates apart: with items A,
    // B, B and the last one chosen this gives 2, where findText would give 1. Text that differs
    // from the current item is looked up instead, and -1 means no match.
    if (index >= 0 && text == list->itemText(index))
        return index;
    // An empty box is no choice, also beside an item without a name.
    if (text.isEmpty())
        return -1;
    return list->findText(text);
}

void ShowForm(QWidget* form)
{
    form->show();
    form->raise();
    form->activateWindow();
}

void CenterOver(QWidget* window, const QWidget* over)
{
    if (!over) {
        CenterOnScreen(window);
        return;
    }
    // Frame rectangles include the title bar and borders, and move() places the frame's corner, so
    // the two agree. A 200 by 100 frame over a 400 by 300 one at (100, 100) lands at (200, 200).
    const QRect area = over->frameGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

void CenterOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // Without any screen the window stays where it is.
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}
