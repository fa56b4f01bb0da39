// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Widgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmapCache>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <QToolButton>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
// The font a label was laid out with, which a fitted caption may shrink from.
constexpr const char* kDesignFont = "kelmorraDesignFont";
// The caption colour a label was drawn with, which the palette's background may call to adjust.
constexpr const char* kDesignColor = "kelmorraDesignColor";

void ApplyDesignColor(QLabel* label)
{
    const QColor designed = label->property(kDesignColor).value<QColor>();
    const QColor shown = ReadableOn(designed, label->palette().color(QPalette::Window));
    if (label->palette().color(QPalette::WindowText) == shown)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, shown);
    label->setPalette(palette);
}

// Keeps the caption colours of labels readable when the palette changes under them.
class DesignColorKeeper : public QObject {
public:
    static DesignColorKeeper* instance()
    {
        static auto* keeper = new DesignColorKeeper;
        return keeper;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange)
            if (auto* label = qobject_cast<QLabel*>(watched))
                ApplyDesignColor(label);
        return false;
    }
};

// Enter on a focused button presses it.
class EnterPresses : public QObject {
public:
    static EnterPresses* instance()
    {
        static auto* filter = new EnterPresses;
        return filter;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->isEnabled())
            return false;
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
};

double Luminance(const QColor& color)
{
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& color, const QColor& background)
{
    if (!color.isValid() || !IsDarkBackground(background))
        return color;
    // Lighter, keeping the hue, until small text reads well; white always does on a dark window.
    float hue = 0, saturation = 0, lightness = 0, alpha = 0;
    color.toHsl().getHslF(&hue, &saturation, &lightness, &alpha);
    QColor shown = color;
    while (ContrastRatio(shown, background) < kSmallTextContrast && lightness < 1.0f) {
        lightness = std::min(lightness + 0.02f, 1.0f);
        shown = QColor::fromHslF(hue, saturation, lightness, alpha).toRgb();
    }
    return shown;
}

bool IsDarkBackground(const QColor& background) { return Luminance(background) < 0.18; }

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
    if (color.isValid()) {
        label->setProperty(kDesignColor, color);
        ApplyDesignColor(label);
        label->installEventFilter(DesignColorKeeper::instance());
    }
    label->move(x, y);
    label->setProperty(kDesignFont, font);
    SetCaption(label, text);
    return label;
}

namespace {

// The size a label's own size hint gives a caption of one line of plain text, measured once: the
// label lays the text out three times for its hints. None for any other label.
std::optional<QSize> PlainCaptionSize(const QLabel* label, const QString& text)
{
    const bool plain =
        label->textFormat() == Qt::PlainText || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text));
    constexpr Qt::TextInteractionFlags kTextControl =
        Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable;
    if (text.isEmpty() || !plain || label->wordWrap() || label->margin() != 0 || label->indent() > 0 ||
        label->frameWidth() != 0 || label->buddy() || !label->contentsMargins().isNull() ||
        (label->textInteractionFlags() & kTextControl) || label->isWindow() || label->layout() ||
        label->sizePolicy().hasHeightForWidth())
        return std::nullopt;
    const Qt::Alignment align =
        QStyle::visualAlignment(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, label->alignment());
    const int flags = static_cast<int>(align & ~(Qt::AlignVCenter | Qt::AlignHCenter));
    const QRect bounds = label->fontMetrics().boundingRect(0, 0, 2000, 2000, flags, text);
    return bounds.size().expandedTo(label->minimumSize());
}

} // namespace

void SetCaption(QLabel* label, const QString& text)
{
    label->setText(text);
    label->ensurePolished();
    if (const std::optional<QSize> size = PlainCaptionSize(label, text))
        label->resize(*size);
    else
        label->adjustSize();
}

void SetFittedCaption(QLabel* label, const QString& text, int rightEdge)
{
    QFont font = label->property(kDesignFont).value<QFont>();
    const int room = rightEdge - label->x();
    while (font.pointSize() > 6 && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPointSize(font.pointSize() - 1);
    label->setFont(font);
    SetCaption(label, text);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->installEventFilter(EnterPresses::instance());
    button->setGeometry(geometry);
    return button;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    return edit;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& text, bool ticked, const QRect& geometry)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(ticked);
    box->setGeometry(geometry);
    return box;
}

QComboBox* MakeList(QWidget* parent, const char* name, const QStringList& items, int index, const QRect& geometry)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->addItems(items);
    list->setCurrentIndex(index);
    list->setGeometry(geometry);
    return list;
}

QComboBox* MakeDropDown(QWidget* parent, const char* name, const QRect& geometry)
{
    QComboBox* box = MakeList(parent, name, {}, -1, geometry);
    LetTypeIn(box);
    return box;
}

void LetTypeIn(QComboBox* list)
{
    if (list->findChild<QAbstractItemView*>()) {
        // The drop-down list is there already (it has dropped down): Qt gives it the items' look of
        // an editable box.
        list->setEditable(true);
    } else if (!list->isEditable()) {
        // What setEditable(true) does but for the drop-down list, which its end builds to set the
        // list's item look; built later, the list takes the look of an editable box by itself.
        auto* edit = new QLineEdit(list);
        edit->setPalette(list->palette());
        list->setLineEdit(edit);
    }
    list->setInsertPolicy(QComboBox::NoInsert);
}

namespace {

// The picture the Fusion style draws a group box's frame from (one of Qt's own resources).
QPixmap GroupBoxFramePicture()
{
    static const QString key = QStringLiteral("kelmorra-groupbox-frame");
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        // Read as a PNG and nothing else: no plugin is asked.
        QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"),
                            QByteArrayLiteral("png"));
        reader.setAutoDetectImageFormat(false);
        picture = QPixmap::fromImage(reader.read());
        QPixmapCache::insert(key, picture);
    }
    return picture;
}

class FramedGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
            QGroupBox::paintEvent(event);
            return;
        }
        // Fusion's frame, drawn as the style draws it: the picture's border stretched over the
        // frame's place below the title, 6 pixels of it at each edge, 3 pixels below the title's
        // line. The style draws the title and the rest.
        QStylePainter painter(this);
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        if (option.subControls & QStyle::SC_GroupBoxFrame) {
            const QRect frame = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
            const int top =
                std::max(style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight), option.fontMetrics.height()) + 3;
            qDrawBorderPixmap(&painter, frame.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6), GroupBoxFramePicture());
            option.subControls &= ~QStyle::SC_GroupBoxFrame;
        }
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
    }
};

} // namespace

QGroupBox* MakeGroupBox(QWidget* parent, const char* name, const QString& title, const QRect& geometry)
{
    auto* box = new FramedGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(geometry);
    return box;
}

QFrame* MakeBevel(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    line->setGeometry(geometry);
    return line;
}

QToolButton* MakeSpeedButton(QWidget* parent, const char* name, Glyph glyph, const QString& hint, const QRect& geometry)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(GlyphIcon(glyph));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->installEventFilter(EnterPresses::instance());
    button->setGeometry(geometry);
    return button;
}

int ListChoice(const QComboBox* list)
{
    const int index = list->currentIndex();
    const QString text = list->currentText();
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

void BringToFront(QWidget* form)
{
    if (form->isMinimized())
        form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
    ShowForm(form);
}

void CenterOver(QWidget* window, const QWidget* over)
{
    if (!over) {
        CenterOnScreen(window);
        return;
    }
    const QRect area = over->frameGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

void CenterOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}
