/*
 * Checks the paint helpers of the style either by the values they return or by the pixels they
 * leave in a small image. Where pixels are read, the image is first filled with transparent, so a
 * non-zero alpha means painted, and the painter lives in an inner block that ends before the image
 * is read. Tests that need widgets or a palette call testApplication() first.
 */
#include "TestApplication.h"

#include "style/StylePaint.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Kesto::Style;

namespace {

// The percentage is the weight of the first colour. In the first row, red is 200 * 30 / 100 = 60,
// green 100 * 30 / 100 = 30 and blue 100 * 70 / 100 = 70, while the alpha of 77 is taken over
// unmixed. At 0 percent the result is the second colour, still with the first one's alpha.
TEST(StylePaint, MixColorsInIntegerArithmeticKeepsTheFirstAlpha)
{
    struct Row
    {
        QColor a, b;
        int percent;
        QColor expected;
    };
    const Row rows[] = {
        {QColor(200, 100, 0, 77), QColor(0, 0, 100), 30, QColor(60, 30, 70, 77)},
        {QColor(1, 1, 1), QColor(0, 0, 0), 50, QColor(0, 0, 0)}, // 0.5 truncates
        {QColor(10, 20, 30, 0), QColor(250, 250, 250, 255), 100, QColor(10, 20, 30, 0)},
        {QColor(10, 20, 30), QColor(250, 240, 230, 9), 0, QColor(250, 240, 230)},
        {QColor::fromHsv(0, 255, 255), QColor(0, 0, 255), 50, QColor(127, 0, 127)},
    };
    for (const Row& row : rows) {
        // QColor's own comparison also looks at the colour spec, so the 8-bit channels are
        // compared instead.
        EXPECT_EQ(mixColors(row.a, row.b, row.percent).rgba(), row.expected.rgba())
            << row.a.name(QColor::HexArgb).toStdString() << " " << row.percent;
    }
}

// The key joins name, state, direction, active sub-controls, palette key and size. An option that
// is not a complex one has no sub-controls and gets 0 in that place. A negative width is written
// as it is, hence the double dash before 1x3.
TEST(StylePaint, PixmapCacheKeyFormat)
{
    testApplication();
    QStyleOption plain;
    plain.state = QStyle::State_Enabled | QStyle::State_MouseOver;
    plain.direction = Qt::RightToLeft;
    const QString key = pixmapCacheKey(QStringLiteral("arrow"), &plain, QSize(16, 8));
    EXPECT_EQ(key, QStringLiteral("arrow-%1-1-0-%2-16x8")
                       .arg(int(plain.state))
                       .arg(plain.palette.cacheKey()));

    QStyleOptionSlider slider;
    slider.state = QStyle::State_None;
    slider.activeSubControls = QStyle::SC_SliderHandle;
    EXPECT_EQ(pixmapCacheKey(QStringLiteral("s"), &slider, QSize(-1, 3)),
              QStringLiteral("s-0-0-%1-%2--1x3").arg(int(QStyle::SC_SliderHandle)).arg(slider.palette.cacheKey()));
}

int paintedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) != 0;
        }
    }
    return count;
}

// Each line is two pixels longer than the one before it, starting with one at the tip, so three
// lines paint 1 + 3 + 5 = 9 pixels and four paint 16. The tip lies 4 pixels from the start: 0
// points left, 1 up, 2 right and 3 down. A count of zero or less paints nothing.
TEST(StylePaint, ArrowLinesDrawATriangle)
{
    struct Row
    {
        int direction;
        int count;
        QPoint tip;
        QPoint widest; // one end of the last line
        int pixels;
    };
    const QPoint start(10, 10);
    const Row rows[] = {
        {3, 3, {10, 14}, {12, 12}, 9}, {1, 3, {10, 6}, {12, 8}, 9},   {0, 2, {6, 10}, {7, 11}, 4},
        {2, 4, {14, 10}, {11, 13}, 16}, {3, 0, {10, 14}, {10, 14}, 0}, {3, -2, {10, 14}, {10, 14}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "direction " << row.direction << " count " << row.count);
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setPen(Qt::black);
            drawArrowLines(&painter, start, row.count, 4, row.direction);
        }
        EXPECT_EQ(paintedPixels(image), row.pixels);
        if (row.pixels > 0) {
            EXPECT_NE(qAlpha(image.pixel(row.tip)), 0);
            EXPECT_NE(qAlpha(image.pixel(row.widest)), 0);
        }
    }
}

TEST(StylePaint, LightGuardRestoresPenBrushAndClip)
{
    QImage image(20, 20, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::red, 2));
    painter.setBrush(Qt::blue);
    painter.setClipRect(QRect(2, 2, 10, 10));
    const QRegion clip = painter.clipRegion();
    {
        PainterStateGuard guard(&painter, false);
        painter.setPen(Qt::green);
        painter.setBrush(Qt::yellow);
        // Intersecting with the outer clip leaves the single pixel (2, 2), so a clip that is not
        // restored shows.
        painter.setClipRect(QRect(0, 0, 3, 3), Qt::IntersectClip);
        painter.setOpacity(0.5);
    }
    EXPECT_EQ(painter.pen(), QPen(Qt::red, 2));
    EXPECT_EQ(painter.brush(), QBrush(Qt::blue));
    EXPECT_TRUE(painter.hasClipping());
    EXPECT_EQ(painter.clipRegion(), clip);
    EXPECT_EQ(painter.opacity(), 0.5); // not part of the light state

    // Setting a clip rectangle switches clipping on, so the guard must bring back the disabled
    // state as well as the region.
    painter.setClipping(false);
    {
        PainterStateGuard guard(&painter, false);
        painter.setClipRect(QRect(0, 0, 3, 3));
    }
    EXPECT_FALSE(painter.hasClipping());

    {
        // The full form also covers opacity and transform. The opacity to come back to is the 0.5
        // that leaked out of the first block.
        PainterStateGuard guard(&painter, true);
        painter.setOpacity(1.0);
        painter.translate(5, 5);
    }
    EXPECT_EQ(painter.opacity(), 0.5);
    EXPECT_TRUE(painter.transform().isIdentity());
}

TEST(StylePaint, SmallHelpers)
{
    // 3 * 1.5 = 4.5 becomes 5 here, and negative sides are scaled without being clamped.
    EXPECT_EQ(scaledSize(QSize(10, 3), 1.5), QSize(15, 5));
    EXPECT_EQ(scaledSize(QSize(-1, 7), 2.0), QSize(-2, 14));
    EXPECT_EQ(windowHandleOf(nullptr), nullptr);

    testApplication();
    QWidget window;
    QWidget child(&window);
    // A window has no handle until it is created natively, which showing it does. Before that both
    // sides would be null and the comparison would prove nothing.
    window.show();
    EXPECT_EQ(windowHandleOf(&child), window.windowHandle());
    EXPECT_NE(windowHandleOf(&child), nullptr);

    // The ellipse spans exactly the cells around the centre; the pixmap fills its rectangle.
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // An outline would add its own width to the extent being measured.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        drawEllipseAround(&painter, QPoint(10, 10), 4, 3);
    }
    EXPECT_NE(qAlpha(image.pixel(10, 10)), 0);
    EXPECT_NE(qAlpha(image.pixel(7, 10)), 0);
    // 10 + 4 and 10 + 3 are the first cells beyond the ellipse.
    EXPECT_EQ(qAlpha(image.pixel(14, 10)), 0);
    EXPECT_EQ(qAlpha(image.pixel(10, 13)), 0);
}

} // namespace
