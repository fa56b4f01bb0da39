// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/Icons.h"

#include "widgets/IconArt.h"
#include "widgets/IconCache.h"

#include <QIconEngine>
#include <QPainter>

#include <utility>

namespace {

// A picture from the build's cache when it holds the size asked for, painted otherwise.
class PaintedIconEngine : public QIconEngine {
public:
    explicit PaintedIconEngine(int picture, QList<QSize> sizes = {}) : m_picture(picture), m_sizes(std::move(sizes)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        PaintPicture(*painter, m_picture, mode == QIcon::Disabled, rect);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` is in device pixels: QIcon asks for the logical size times the scale already.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const bool disabled = mode == QIcon::Disabled;
        QImage image;
        if (size.width() == size.height())
            image = CachedPicture(m_picture, disabled, size.width());
        if (image.isNull())
            image = PaintPictureImage(m_picture, disabled, size);
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    // The sizes a window system should ask for. Without them the X platform paints a window's icon
    // at 16, 32, 64 and 128 pixels when the window is created, 128 being most of the work.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return m_sizes; }

    QIconEngine* clone() const override { return new PaintedIconEngine(m_picture, m_sizes); }

private:
    int m_picture;
    QList<QSize> m_sizes;
};

} // namespace

QIcon GlyphIcon(Glyph glyph) { return QIcon(new PaintedIconEngine(static_cast<int>(glyph))); }

QIcon AppIcon() { return QIcon(new PaintedIconEngine(kAppIconPicture, {QSize(16, 16), QSize(32, 32), QSize(64, 64)})); }

QPixmap AppIconPixmap(int size) { return AppIcon().pixmap(size, size); }
