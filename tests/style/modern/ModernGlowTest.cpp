// The glow of hovered text-only tool buttons: the shared routine against a plain search of
// the neighbourhood, and the halo that ModernStyle paints on real buttons.

#include "GlowReference.h"
#include "KestoStyleTestAccess.h"
#include "TestApplication.h"

#include "style/StyleFactory.h"
#include "style/TextGlow.h"
#include "style/UiScale.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QStyleOption>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

using namespace Kesto::Style;

namespace {

// Every test starts from the same ModernStyle at scale 1.0, because SetUp runs anew for each one
// and so undoes a style change left by the test before. The mask tests call textGlow directly on
// images, while the button tests go through drawButton, which paints with whatever style the
// application has at that moment.
class ModernGlow : public ::testing::Test
{
protected:
    // Runs once, ahead of the first SetUp; text drawing and QToolButton need a running application
    // object.
    static void SetUpTestSuite() { testApplication(); }

    void SetUp() override
    {
        applyStyle(createStyle(QStringLiteral("ModernStyle")), 1.0);
        KestoStyleTestAccess::setStyleScale(1.0);
    }
};

// The one opaque pixel has 20 clear pixels on each side, so offsets of up to 6 stay well inside
// the image and no border affects the result.
QImage singlePixelMask()
{
    QImage mask(41, 41, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    mask.setPixel(20, 20, qRgba(0, 0, 0, 255));
    return mask;
}

TEST_F(ModernGlow, AlphaFollowsTheSquaredDistance)
{
    struct Case
    {
        int dx;
        int dy;
        int alpha;
    };
    // The values climb as 128 * d² / 9 up to distance 3, then fall as 128 * (6 - d)² / 9 and reach
    // 0 at distance 6. For example {2, 1} has d² = 5, giving 71, and {4, 0} gives 128 * 4 / 9 =
    // 57. The text pixel itself, {0, 0}, gets no glow.
    const std::vector<Case> cases = {
        {1, 0, 14}, {1, 1, 28}, {2, 0, 57},  {2, 1, 71}, {2, 2, 114}, {3, 0, 128},
        {3, 1, 115}, {3, 2, 82}, {3, 3, 44}, {4, 0, 57}, {4, 2, 33},  {4, 4, 2},
        {5, 0, 14}, {5, 2, 5},  {5, 3, 0},  {6, 0, 0},  {0, 0, 0},
    };
    const QImage glow = textGlow(singlePixelMask(), 5, QColor(252, 252, 252));
    for (const Case& c : cases) {
        // Every symmetric offset has the same alpha.
        for (const QPoint& offset : {QPoint(c.dx, c.dy), QPoint(-c.dy, c.dx), QPoint(-c.dx, -c.dy)}) {
            EXPECT_EQ(qAlpha(glow.pixel(20 + offset.x(), 20 + offset.y())), c.alpha)
                << c.dx << "," << c.dy;
        }
    }
}

// Density counts opaque pixels per thousand; a further 20 per thousand get an alpha from 15 to 26.
// The fixed seed makes a failing mask reproducible.
QImage randomMask(QSize size, quint32 seed, int density)
{
    QRandomGenerator random(seed);
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Alphas around the text threshold of 20 as well as clear and opaque pixels.
            const int roll = int(random.bounded(1000));
            int alpha = 0;
            if (roll < density) {
                alpha = 255;
            } else if (roll < density + 20) {
                alpha = 15 + int(random.bounded(12));
            }
            mask.setPixel(x, y, qPremultiply(qRgba(0, 0, 0, alpha)));
        }
    }
    return mask;
}

QImage textMask(QSize size, const QString& text, int pixelSize)
{
    // A new QImage holds undefined pixels, so the fill has to come before the text.
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    QFont font = p.font();
    font.setPixelSize(pixelSize);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(mask.rect(), Qt::AlignCenter | Qt::TextWordWrap, text);
    return mask;
}

TEST_F(ModernGlow, FastGlowEqualsTheNeighbourhoodSearch)
{
    std::vector<QImage> masks;
    for (quint32 seed : {1u, 2u, 3u}) {
        // Seeds 1, 2 and 3 give densities of 7, 10 and 13 per thousand, sparse enough to leave
        // gaps between the halos.
        masks.push_back(randomMask(QSize(57, 33), seed, 4 + int(seed) * 3));
    }
    masks.push_back(textMask(QSize(120, 40), QStringLiteral("Glow test"), 18));
    // Text cut off by every border of the image.
    masks.push_back(textMask(QSize(50, 12), QStringLiteral("WWWWWWWWWW"), 20));
    QImage edges(30, 30, QImage::Format_ARGB32_Premultiplied);
    edges.fill(Qt::transparent);
    // These three pixels touch all four borders, the first one two at once, so the search area is
    // cut off on each side.
    edges.setPixel(0, 0, qRgba(0, 0, 0, 255));
    edges.setPixel(29, 15, qRgba(0, 0, 0, 255));
    edges.setPixel(10, 29, qRgba(0, 0, 0, 255));
    masks.push_back(edges);

    const QColor colour(252, 252, 252);
    for (int p : {1, 5, 8, 15}) {
        for (size_t i = 0; i < masks.size(); ++i) {
            // QImage equality compares size, format and pixels without tolerance, so a rounding
            // difference of one step fails.
            EXPECT_EQ(textGlow(masks[i], p, colour), referenceGlow(masks[i], p, colour))
                << "p " << p << " mask " << i;
        }
    }
}

TEST_F(ModernGlow, DegenerateInputsHaveNoHalo)
{
    const QColor colour(252, 252, 252);
    // QSize(0, 0) yields a null image, for which only the size check runs; in the 1x1 image the
    // sole pixel is text and has no neighbour to glow.
    for (QSize size : {QSize(0, 0), QSize(1, 1)}) {
        QImage mask(size, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::black);
        const QImage glow = textGlow(mask, 5, colour);
        EXPECT_EQ(glow.size(), size);
        for (int y = 0; y < glow.height(); ++y) {
            for (int x = 0; x < glow.width(); ++x) {
                EXPECT_EQ(qAlpha(glow.pixel(x, y)), 0);
            }
        }
    }
    const QImage flat = textGlow(singlePixelMask(), 0, colour);
    for (int y = 0; y < flat.height(); ++y) {
        for (int x = 0; x < flat.width(); ++x) {
            // ASSERT stops at the first wrong pixel instead of reporting up to 1681 of them.
            ASSERT_EQ(qAlpha(flat.pixel(x, y)), 0);
        }
    }
}

// A text-only tool button of the given shape, drawn into a transparent image.
QImage drawButton(const char* shape, bool hovered, const QSize& size = QSize(120, 30))
{
    QToolButton button;
    button.setProperty("kestoShape", shape);
    button.setText(QStringLiteral("Presets"));
    button.setToolButtonStyle(Qt::ToolButtonTextOnly);
    button.resize(size);
    QStyleOptionToolButton option;
    // This fills only the general widget fields, so text, font and button style are set by hand
    // below. Its rect and state are overwritten, as the button is never shown or hovered.
    option.initFrom(&button);
    option.rect = QRect(QPoint(0, 0), size);
    option.state = QStyle::State_Enabled | (hovered ? QStyle::State_MouseOver : QStyle::State_None);
    option.text = button.text();
    option.font = button.font();
    option.toolButtonStyle = Qt::ToolButtonTextOnly;
    option.subControls = QStyle::SC_ToolButton;
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QApplication::style()->drawComplexControl(QStyle::CC_ToolButton, &option, &p, &button);
    return image;
}

// Counts only pixels at the halo's peak alpha of 128; the tolerance of 1 absorbs rounding in
// blending and premultiplication.
int countGlowPixels(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (std::abs(c.alpha() - 128) <= 1 && std::abs(c.red() - colour.red()) <= 1
                && std::abs(c.green() - colour.green()) <= 1 && std::abs(c.blue() - colour.blue()) <= 1) {
                ++count;
            }
        }
    }
    return count;
}

TEST_F(ModernGlow, HoveredNoneButtonGlows)
{
    const QImage hovered = drawButton("None", true);
    const QString dir = qEnvironmentVariable("VYRO_STYLE_SHOTS");
    if (!dir.isEmpty()) {
        // Over a dark ground, where the light halo shows; enlarged.
        QImage shown(hovered.size(), QImage::Format_ARGB32);
        shown.fill(QColor(60, 60, 60));
        // The temporary painter ends with this statement, so the drawing is complete before the
        // image is scaled.
        QPainter(&shown).drawImage(0, 0, hovered);
        shown.scaled(hovered.size() * 4).save(dir + QStringLiteral("/glow.png"));
    }
    // The exact count depends on the font's glyphs, so the test only asks for some peak pixels.
    EXPECT_GT(countGlowPixels(hovered, QColor(252, 252, 252)), 0);
    EXPECT_EQ(countGlowPixels(drawButton("None", false), QColor(252, 252, 252)), 0);
    // The classic tool-button shape has no Modern glow.
    EXPECT_EQ(countGlowPixels(drawButton("ToolButton", true), QColor(252, 252, 252)), 0);
    // A button too small for its text still paints without harm.
    drawButton("None", true, QSize(1, 1));

    // ModernGray is expected to glow in 215 grey instead of 252, which shows that the halo colour
    // follows the style.
    applyStyle(createStyle(QStringLiteral("ModernGray")), 1.0);
    KestoStyleTestAccess::setStyleScale(1.0);
    EXPECT_GT(countGlowPixels(drawButton("None", true), QColor(215, 215, 215)), 0);
}

} // namespace
