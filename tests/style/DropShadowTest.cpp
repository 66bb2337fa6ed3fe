#include "MessageCapture.h"
#include "TestApplication.h"

#include "style/PaintUtils.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace Kesto::Style;

namespace {

QImage transparentCanvas()
{
    QImage image(120, 70, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Paints one shadow on a fresh canvas and checks that it left the painter's state alone
// and logged no problem.
QImage shadowOf(const QRect& rect, int shadowWidth, int radius, double alpha)
{
    testApplication();
    QImage image = transparentCanvas();
    QPainter painter(&image);
    const QPen pen(QColor(10, 20, 30), 3.0, Qt::DashLine);
    const QBrush brush(QColor(200, 100, 50), Qt::Dense4Pattern);
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QPainter::RenderHints hints = painter.renderHints();
    {
        QtMessageCapture capture;
        paintDropShadow(&painter, rect, shadowWidth, radius, alpha);
        EXPECT_TRUE(capture.problems().isEmpty()) << capture.problems().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(painter.pen(), pen);
    EXPECT_EQ(painter.brush(), brush);
    EXPECT_EQ(painter.renderHints(), hints);
    painter.end();
    return image;
}

const QRect kPanel(QPoint(0, 0), QPoint(99, 49));

TEST(DropShadow, FadesAlongTheRightAndBottomSides)
{
    const QImage image = shadowOf(kPanel, 4, 6, 0.3);
    struct Probe
    {
        int x, y, alpha;
    };
    const Probe probes[] = {
        // Right strip, across: full strength at the edge, gone after four pixels.
        {99, 30, 0}, {100, 30, 72}, {101, 30, 51}, {102, 30, 26}, {103, 30, 5}, {104, 30, 0}, {105, 30, 0},
        // Bottom strip, down.
        {50, 49, 0}, {50, 50, 72}, {50, 51, 51}, {50, 52, 26}, {50, 53, 5}, {50, 54, 0},
        // The shadow starts h = 4 pixels below the top: the top-right square begins at y 4
        // and its gradient has not reached x 100 yet.
        {100, 0, 0}, {100, 1, 0}, {100, 2, 0}, {100, 3, 0}, {100, 4, 0},
        // Nothing under the left part of the bottom side.
        {0, 51, 0}, {1, 51, 0}, {2, 51, 0}, {3, 51, 0}, {4, 51, 0}, {5, 51, 0},
        // The panel itself stays clear, except the bottom-right square, which reaches
        // into it at full strength.
        {50, 25, 0}, {97, 47, 76},
    };
    for (const Probe& p : probes) {
        EXPECT_NEAR(qAlpha(image.pixel(p.x, p.y)), p.alpha, 2) << "at (" << p.x << ", " << p.y << ")";
        // Black shadow: premultiplied colour channels stay 0.
        EXPECT_EQ(qRed(image.pixel(p.x, p.y)), 0);
    }
}

TEST(DropShadow, StripsRunBetweenTheCornerSquares)
{
    const QImage image = shadowOf(kPanel, 4, 6, 1.0);
    // Right strip: y 14..43; bottom strip: x 14..93. Beyond its ends the corner squares'
    // radial fade takes over, which is weaker on the strip's outer line.
    EXPECT_GT(qAlpha(image.pixel(100, 14)), 200);
    EXPECT_GT(qAlpha(image.pixel(100, 43)), 200);
    EXPECT_GT(qAlpha(image.pixel(14, 50)), 200);
    EXPECT_GT(qAlpha(image.pixel(93, 50)), 200);
    // Left of the bottom-left square (x < 4) and above the top-right one (y < 4): nothing.
    for (int y = 50; y < 60; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
        }
    }
}

TEST(DropShadow, ZeroRadiusFadesFromTheCornerPoint)
{
    const QImage rounded = shadowOf(kPanel, 4, 6, 0.3);
    const QImage square = shadowOf(kPanel, 4, 0, 0.3);
    for (int x = 100; x <= 104; ++x) {
        EXPECT_NEAR(qAlpha(square.pixel(x, 30)), qAlpha(rounded.pixel(x, 30)), 1) << x;
    }
    EXPECT_NEAR(qAlpha(square.pixel(100, 4)), 24, 2);
    // The negative radius counts as zero.
    EXPECT_EQ(shadowOf(kPanel, 4, -2, 0.3), square);
}

TEST(DropShadow, AlphaAboveOneIsFullStrength)
{
    const QImage clamped = shadowOf(kPanel, 4, 6, 1.5);
    EXPECT_EQ(clamped, shadowOf(kPanel, 4, 6, 1.0));
    EXPECT_EQ(qAlpha(clamped.pixel(97, 47)), 255);
}

TEST(DropShadow, UndefinedShadowsDrawNothing)
{
    struct Row
    {
        const char* name;
        QRect rect;
        int shadowWidth, radius;
        double alpha;
    };
    const Row rows[] = {
        {"width 0", kPanel, 0, 6, 0.3},
        {"width and radius 0", kPanel, 0, 0, 0.3},
        {"negative width", kPanel, -3, 6, 0.3},
        {"NaN alpha", kPanel, 4, 6, std::numeric_limits<double>::quiet_NaN()},
        {"empty rectangle", QRect(10, 10, 0, 0), 4, 6, 0.3},
        {"null rectangle", QRect(), 4, 6, 0.3},
        {"reversed rectangle", QRect(QPoint(50, 40), QPoint(10, 10)), 4, 6, 0.3},
    };
    const QImage untouched = transparentCanvas();
    for (const Row& row : rows) {
        EXPECT_EQ(shadowOf(row.rect, row.shadowWidth, row.radius, row.alpha), untouched) << row.name;
    }

    QtMessageCapture capture;
    paintDropShadow(nullptr, kPanel, 4, 6, 0.3);
    EXPECT_TRUE(capture.problems().isEmpty());
}

TEST(DropShadow, SidesShorterThanTheCornersLeaveNoStrip)
{
    // A 3 x 3 panel with S 4, R 6: both strips would run backwards. The three corner
    // squares cover x and y up to 13; a mirrored strip would reach x 14 (bottom) or y 14
    // (right) at nearly full strength.
    const QImage image = shadowOf(QRect(0, 0, 3, 3), 4, 6, 1.0);
    EXPECT_GT(qAlpha(image.pixel(1, 1)), 200); // the bottom-right square is there
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (x >= 14 || y >= 14) {
                ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
            }
        }
    }
}

TEST(PainterSaveCounter, RestoresExactlyCountTimes)
{
    testApplication();
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const QPen original(Qt::red);
    painter.setPen(original);
    {
        PainterSaveCounter guard(&painter);
        painter.save();
        painter.save();
        guard.count = 2;
        painter.setPen(Qt::blue);
    }
    EXPECT_EQ(painter.pen(), original);

    // Count 0: the guard restores nothing, so the outer save is still open.
    painter.save();
    {
        PainterSaveCounter guard(&painter, 0);
        painter.setPen(Qt::green);
    }
    EXPECT_EQ(painter.pen().color(), QColor(Qt::green));
    painter.restore();
    EXPECT_EQ(painter.pen(), original);

    PainterSaveCounter noPainter(nullptr, 3); // must not crash when it ends
}

} // namespace
