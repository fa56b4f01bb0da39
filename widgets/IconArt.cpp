// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/IconArt.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Draws in a 16 x 16 design grid scaled onto the target; `disabled` turns every colour to grey.
class Pen {
public:
    Pen(QPainter& p, bool disabled) : m_p(p), m_disabled(disabled) {}

    QColor c(QColor color) const
    {
        if (!m_disabled)
            return color;
        // Squeezes brightness into the light range 150 to 235: black gives 150, white 150 + 255 /
        // 3 = 235. Alpha is kept, so translucent shapes stay translucent.
        const int grey = 150 + qGray(color.rgb()) / 3;
        return QColor(grey, grey, grey, color.alpha());
    }
    void fill(const QPainterPath& path, QColor color, QColor outline = Qt::transparent, qreal width = 1.0)
    {
        // An outline with alpha 0, the default, means no pen at all, so the shape keeps its exact
        // size.
        m_p.setPen(outline.alpha() ? QPen(c(outline), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
                                   : QPen(Qt::NoPen));
        m_p.setBrush(c(color));
        m_p.drawPath(path);
    }
    void line(QPointF a, QPointF b, QColor color, qreal width)
    {
        m_p.setPen(QPen(c(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_p.drawLine(a, b);
    }
    void stroke(const QPainterPath& path, QColor color, qreal width)
    {
        m_p.setPen(QPen(c(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The painter still holds the brush of the last fill, and drawPath would fill even an open
        // curve with it.
        m_p.setBrush(Qt::NoBrush);
        m_p.drawPath(path);
    }

private:
    QPainter& m_p;
    bool m_disabled;
};

QPainterPath Rect(qreal x, qreal y, qreal w, qreal h, qreal r = 0)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

QPainterPath Circle(qreal cx, qreal cy, qreal r)
{
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

QPainterPath Polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    // Joins the last point to the first, so the outline has no gap there.
    path.closeSubpath();
    return path;
}

const QColor kInk(40, 44, 52);
const QColor kBlue(38, 99, 190);
const QColor kRed(200, 40, 40);
const QColor kGreen(30, 140, 60);
const QColor kPaper(252, 252, 248);

void Gear(Pen& pen)
{
    QPainterPath teeth;
    for (int i = 0; i < 8; ++i) {
        // The calls apply to a point in reverse: the tooth, drawn pointing up from the origin, is
        // turned first and then moved to the centre. For i = 2 its top (0, -7.2) turns to (7.2, 0)
        // and lands at (15.2, 8).
        QTransform t;
        t.translate(8, 8);
        t.rotate(i * 45.0);
        teeth.addPolygon(
            t.map(QPolygonF({QPointF(-1.6, -7.2), QPointF(1.6, -7.2), QPointF(2.2, -4), QPointF(-2.2, -4)})));
    }
    // The teeth's inner ends lie inside the disc of radius 5.2, so the union has a single outer
    // outline. The hole is cut last, or the disc would cover it.
    pen.fill(teeth.united(Circle(8, 8, 5.2)).subtracted(Circle(8, 8, 2.2)), QColor(96, 104, 118), kInk, 0.8);
}

void People(Pen& pen)
{
    // The paler figure comes first because the blue one overlaps it and must lie in front.
    pen.fill(Circle(10.5, 4.6, 2.4), QColor(120, 150, 200), kInk, 0.7);
    pen.fill(Rect(6.6, 7.6, 8, 7, 3.2), QColor(120, 150, 200), kInk, 0.7);
    pen.fill(Circle(5.5, 5.6, 2.6), kBlue, kInk, 0.7);
    pen.fill(Rect(1.3, 8.8, 8.4, 6.2, 3.2), kBlue, kInk, 0.7);
}

void About(Pen& pen)
{
    pen.fill(Circle(8, 8, 7), kBlue, kInk, 0.6);
    pen.fill(Circle(8, 4.6, 1.2), Qt::white);
    pen.fill(Rect(6.9, 6.8, 2.2, 6, 0.6), Qt::white);
}

void Exit(Pen& pen)
{
    pen.fill(Rect(2, 1.5, 7.5, 13, 0.5), QColor(150, 96, 50), kInk, 0.7);
    pen.fill(Circle(7.6, 8.4, 0.8), QColor(250, 220, 90));
    pen.fill(Polygon({{9, 6.4}, {11.5, 6.4}, {11.5, 4}, {15.2, 8}, {11.5, 12}, {11.5, 9.6}, {9, 9.6}}), kGreen, kInk,
             0.6);
}

void Trash(Pen& pen)
{
    pen.fill(Polygon({{3.5, 5}, {12.5, 5}, {11.5, 15}, {4.5, 15}}), QColor(170, 178, 190), kInk, 0.8);
    pen.fill(Rect(2.2, 3, 11.6, 2, 0.6), QColor(120, 128, 140), kInk, 0.8);
    pen.fill(Rect(6, 1.2, 4, 2, 0.6), QColor(120, 128, 140), kInk, 0.8);
    for (qreal x : {6.0, 8.0, 10.0})
        pen.line({x, 7}, {x, 13}, kInk, 0.8);
}

void Sheet(Pen& pen, qreal x)
{
    // The page is 9 wide with its top right corner cut off; x is its left edge, so x = 6 spans 6
    // to 15.
    pen.fill(Polygon({{x, 1.5}, {x + 6.5, 1.5}, {x + 9, 4}, {x + 9, 14.5}, {x, 14.5}}), kPaper, kInk, 0.8);
    for (qreal y : {5.5, 8.0, 10.5})
        pen.line({x + 2, y}, {x + 7, y}, QColor(150, 150, 160), 0.8);
}

void Arrow(Pen& pen, qreal x, bool pointingRight, QColor color)
{
    // Every horizontal offset is multiplied by d, which mirrors the arrow about x. From 8.5
    // pointing right the tip is at 15; from 7.5 pointing left it is at 1.
    const qreal d = pointingRight ? 1 : -1;
    const qreal tip = x + d * 6.5;
    pen.fill(Polygon({{x, 9},
                      {x + d * 3.5, 9},
                      {x + d * 3.5, 6.5},
                      {tip, 10.5},
                      {x + d * 3.5, 14.5},
                      {x + d * 3.5, 12},
                      {x, 12}}),
             color, kInk, 0.6);
}

// Uniting the bars first keeps their outlines from crossing in the middle.
void Plus(Pen& pen) { pen.fill(Rect(6.3, 2, 3.4, 12, 0.8).united(Rect(2, 6.3, 12, 3.4, 0.8)), kGreen, kInk, 0.7); }

void Minus(Pen& pen)
{
    // Turns the shape about the grid's centre (8, 8) instead of the origin, making an upright
    // cross a diagonal one.
    QTransform t;
    t.translate(8, 8);
    t.rotate(45);
    t.translate(-8, -8);
    pen.fill(t.map(Rect(6.3, 1.5, 3.4, 13, 0.8).united(Rect(1.5, 6.3, 13, 3.4, 0.8))), kRed, kInk, 0.7);
}

void PaintGlyph(QPainter& p, Glyph glyph, bool disabled)
{
    Pen pen(p, disabled);
    // Without a default, a value that matches no glyph paints nothing.
    switch (glyph) {
    case Glyph::Settings: Gear(pen); break;
    case Glyph::People: People(pen); break;
    case Glyph::About: About(pen); break;
    case Glyph::Exit: Exit(pen); break;
    case Glyph::ClearDatabase: Trash(pen); break;
    case Glyph::ExportDatabase:
        // The sheet goes first, so that the arrow covers its edge.
        Sheet(pen, 1);
        Arrow(pen, 8.5, true, kGreen);
        break;
    case Glyph::ImportDatabase:
        Sheet(pen, 6);
        Arrow(pen, 7.5, false, kBlue);
        break;
    case Glyph::AddGroup: Plus(pen); break;
    case Glyph::DeleteGroup: Minus(pen); break;
    }
}

// The calendar leaf, in a 64 x 64 design grid.
void PaintAppIcon(QPainter& p, bool disabled)
{
    Pen pen(p, disabled);
    // A translucent shadow, offset by 2 right and down; the page must be painted over it.
    pen.fill(Rect(6, 8, 52, 52, 6), QColor(0, 0, 0, 50));
    pen.fill(Rect(4, 6, 52, 52, 6), kPaper, QColor(90, 90, 100), 1.5);
    // The square band squares off the lower corners, leaving only the top ones rounded like the
    // page.
    QPainterPath header = Rect(4, 6, 52, 15, 6).united(Rect(4, 13, 52, 8));
    pen.fill(header, QColor(196, 36, 44), QColor(90, 90, 100), 1.5);
    for (qreal x : {16.0, 44.0}) {
        pen.fill(Rect(x - 2.5, 2, 5, 10, 2.5), QColor(70, 70, 80));
    }
    const QColor cell(210, 214, 222);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 5; ++col)
            pen.fill(Rect(9 + col * 9.2, 26 + row * 7.8, 6.6, 5.4, 1), cell);
    // Covers the cell in column 2, row 1, counted from 0, with a margin of 1 on each side: 6.6 x
    // 5.4 becomes 8.6 x 7.4. It must follow the loop to stay on top.
    pen.fill(Rect(9 + 2 * 9.2 - 1, 26 + 1 * 7.8 - 1, 8.6, 7.4, 1.5), kGreen);
    QPainterPath leaf;
    leaf.moveTo(60, 40);
    leaf.cubicTo(46, 40, 40, 50, 42, 62);
    leaf.cubicTo(54, 62, 61, 54, 60, 40);
    pen.fill(leaf, QColor(60, 160, 70), QColor(30, 90, 40), 1.2);
    QPainterPath vein;
    vein.moveTo(43, 61);
    vein.cubicTo(48, 54, 53, 48, 59, 41);
    pen.stroke(vein, QColor(30, 90, 40), 1.0);
}

} // namespace

void PaintPicture(QPainter& painter, int picture, bool disabled, const QRect& rect)
{
    // Must match the grid that the chosen drawing uses, or the picture would come out at the wrong
    // size.
    const qreal design = picture == kAppIconPicture ? 64 : 16;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(rect.width(), rect.height());
    // Moved before scaling, so the offset is in target units. A 32 x 20 rect at the origin gives
    // side 20, offset (6, 0) and, for a glyph, scale 1.25.
    painter.translate(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0);
    painter.scale(side / design, side / design);
    if (picture == kAppIconPicture)
        PaintAppIcon(painter, disabled);
    else
        PaintGlyph(painter, static_cast<Glyph>(picture), disabled);
    // Gives the caller back its transform, pen, brush and render hints.
    painter.restore();
}

QImage PaintPictureImage(int picture, bool disabled, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, which would show wherever the picture paints
    // nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PaintPicture(painter, picture, disabled, QRect(QPoint(0, 0), size));
    return image;
}
