// The older look: slider metrics taken from its five skin images, the slider drawn from
// them, and everything else left to the proxied platform style. Expected colours come from
// the loaded images, proxied values from baseStyle(), so the platform style may change.

#include "TestApplication.h"

#include "style/StyleFactory.h"
#include "style/UiScale.h"
#include "style/kesto/KestoOldStyle.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QSlider>
#include <QStyleOption>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using Kesto::Style::applyStyle;
using Kesto::Style::createStyle;
using OldStyle = Kesto::Style::KestoOldStyle;

namespace {

// Makes the protected initStyleOption() callable, so that grabSlider() gets the same option the
// slider paints itself with.
class OpenSlider : public QSlider
{
public:
    using QSlider::QSlider;
    using QSlider::initStyleOption;
};

// Null when the application runs another kind of style. SetUp() turns that into a failure before a
// test body uses the pointer.
OldStyle* installedOldStyle()
{
    return dynamic_cast<OldStyle*>(QApplication::style());
}

// Builds an option without a widget, so the state flags a widget would fill in, such as
// State_Horizontal, are set by hand. Slider position and value stay at their default of 0, the
// range's minimum, and the tick position stays at no ticks.
QStyleOptionSlider sliderOption(Qt::Orientation orientation, QSize size)
{
    QStyleOptionSlider option;
    option.orientation = orientation;
    option.rect = QRect(QPoint(0, 0), size);
    option.minimum = 0;
    option.maximum = 100;
    option.state = QStyle::State_Enabled | (orientation == Qt::Horizontal ? QStyle::State_Horizontal
                                                                          : QStyle::State_None);
    option.subControls = QStyle::SC_All;
    return option;
}

// The alpha byte is forced to 0xff here and in at(), so a skin pixel and a grabbed pixel compare
// by red, green and blue alone.
QRgb skinColour(const char* name, int x = 0, int y = 0)
{
    return QImage(QStringLiteral(":/OldStyle/skin/") + QLatin1String(name)).pixel(x, y) | 0xff000000u;
}

// The colours are read from the resources when an object is built, so a test builds it in its
// body, after the suite has created the style.
struct Skins
{
    QRgb blue = skinColour("slider_blue_brush.png");
    QRgb grey = skinColour("slider_grey_brush.png");
    QRgb leftCap = skinColour("slider_left_brush.png");
    QRgb rightCap = skinColour("slider_right_brush.png");
    QRgb handleEdge = skinColour("slider_brush.png", 0, 0);
    // Column 1 is the middle of the handle's three columns, and row 4 lies halfway down its eight
    // rows.
    QRgb handleMiddle = skinColour("slider_brush.png", 1, 4);
};

QRgb at(const QImage& image, int x, int y)
{
    return image.pixel(x, y) | 0xff000000u;
}

// Looks for an exact match and stops at the first one. A pixel blended from two colours does not
// count as either.
bool contains(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (at(image, x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

// Installs the style once for the whole suite. Tests that need other skin paths build their own
// style objects and leave the installed one in place.
class KestoOldStyle : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        testApplication();
        applyStyle(createStyle(QStringLiteral("KestoOldStyle")), 0);
    }

    // A fatal failure in SetUp() keeps the test body from running, so the bodies may use style
    // without checking it.
    void SetUp() override
    {
        style = installedOldStyle();
        ASSERT_NE(style, nullptr);
    }

    // Borrowed from the application, which owns its style.
    OldStyle* style = nullptr;
};

// The handle skin is 3 pixels wide and 8 high, which gives the length and the thickness. The space
// left for the handle is the slider's extent along its orientation less that length: 100 - 3 = 97
// for the wide option and 50 - 3 = 47 for the tall one. Without an option there is no extent to
// measure and the answer is 0.
TEST_F(KestoOldStyle, SliderMetricsComeFromTheSkins)
{
    const QStyle* base = style->baseStyle();
    const QStyleOptionSlider wide = sliderOption(Qt::Horizontal, {100, 20});
    const QStyleOptionSlider tall = sliderOption(Qt::Vertical, {20, 50});
    const QStyleOptionSlider narrow = sliderOption(Qt::Horizontal, {2, 20});
    struct Row
    {
        const char* what;
        QStyle::PixelMetric metric;
        // May be null: pixelMetric() has to cope with a missing option.
        const QStyleOption* option;
        int expected;
    };
    const Row rows[] = {
        {"thickness", QStyle::PM_SliderThickness, nullptr, 8},
        {"control thickness", QStyle::PM_SliderControlThickness, nullptr, 8},
        {"length", QStyle::PM_SliderLength, nullptr, 3},
        {"space, horizontal", QStyle::PM_SliderSpaceAvailable, &wide, 97},
        {"space, vertical", QStyle::PM_SliderSpaceAvailable, &tall, 47},
        {"space, no option", QStyle::PM_SliderSpaceAvailable, nullptr, 0},
        // 2 - 3 = -1 means "ask the proxied style".
        {"space, 2 wide", QStyle::PM_SliderSpaceAvailable, &narrow,
         base->pixelMetric(QStyle::PM_SliderSpaceAvailable, &narrow)},
        {"tick offset, no option", QStyle::PM_SliderTickmarkOffset, nullptr, 0},
        {"tick offset, slider", QStyle::PM_SliderTickmarkOffset, &wide,
         base->pixelMetric(QStyle::PM_SliderTickmarkOffset, &wide)},
        {"button margin", QStyle::PM_ButtonMargin, nullptr, base->pixelMetric(QStyle::PM_ButtonMargin)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(style->pixelMetric(row.metric, row.option), row.expected) << row.what;
    }
    // The hint is a set of mouse buttons, and 1 is Qt::LeftButton: a left click in the groove sets
    // the slider to the clicked place.
    EXPECT_EQ(style->styleHint(QStyle::SH_Slider_AbsoluteSetButtons), 1);
}

// Only the extent across the slider is replaced, by the thickness of 8 plus one offset for each
// side with ticks. The extent along it comes from the contents: {100, 10} stays 100 wide when
// horizontal and 10 high when vertical.
TEST_F(KestoOldStyle, SliderSizeAddsTheTickOffsetPerSide)
{
    QStyleOptionSlider option = sliderOption(Qt::Horizontal, {100, 20});
    // Asked once, before the loop changes the option's ticks and orientation, and used for every
    // row.
    const int offset = style->baseStyle()->pixelMetric(QStyle::PM_SliderTickmarkOffset, &option);
    const struct
    {
        QSlider::TickPosition ticks;
        Qt::Orientation orientation;
        QSize expected;
    } rows[] = {
        {QSlider::TicksBothSides, Qt::Horizontal, {100, 8 + 2 * offset}},
        {QSlider::TicksAbove, Qt::Horizontal, {100, 8 + offset}},
        {QSlider::NoTicks, Qt::Horizontal, {100, 8}},
        {QSlider::TicksLeft, Qt::Vertical, {8 + offset, 10}},
    };
    for (const auto& row : rows) {
        option.tickPosition = row.ticks;
        option.orientation = row.orientation;
        EXPECT_EQ(style->sizeFromContents(QStyle::CT_Slider, &option, {100, 10}), row.expected) << row.ticks;
    }
    // Other contents go to the proxied style.
    QStyleOptionButton button;
    button.rect = QRect(0, 0, 40, 20);
    // Both styles get the same option and contents, so the check holds whatever size the platform
    // style picks.
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_PushButton, &button, {40, 20}),
              style->baseStyle()->sizeFromContents(QStyle::CT_PushButton, &button, {40, 20}));
}

// A subclass that looks for its skins elsewhere: measuring reads resourcePath() only, while
// drawing falls back to the property.
class ElsewhereStyle : public OldStyle
{
public:
    QString resourcePath() const override { return QStringLiteral(":/none/"); }
};

TEST_F(KestoOldStyle, SubclassPathMeasuresZeroButStillDraws)
{
    // Skins are cached under their bare names, without the folder, so one left by the installed
    // style could be found by a style with another path. Clearing the cache makes this style load
    // its own.
    QPixmapCache::clear();
    ElsewhereStyle elsewhere;
    EXPECT_EQ(elsewhere.pixelMetric(QStyle::PM_SliderThickness), 0);
    EXPECT_EQ(elsewhere.pixelMetric(QStyle::PM_SliderLength), 0);
    EXPECT_EQ(elsewhere.pixelMetric(QStyle::PM_SliderControlThickness), 0);

    QStyleOptionSlider option = sliderOption(Qt::Horizontal, {60, 12});
    QImage image(60, 12, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        elsewhere.drawComplexControl(QStyle::CC_Slider, &option, &painter);
    }
    // The option stands at its minimum, so the groove shows the grey brush.
    EXPECT_TRUE(contains(image, Skins().grey));

    QPixmap handle;
    // skinPixmap() takes the same way as drawing and finds the real handle image, although the
    // metrics above were 0.
    EXPECT_TRUE(elsewhere.skinPixmap("skin/slider_brush.png", handle));
    EXPECT_EQ(handle.size(), QSize(3, 8));
    QPixmap cached;
    EXPECT_TRUE(QPixmapCache::find(QStringLiteral("skin/slider_brush.png"), &cached));
}

TEST_F(KestoOldStyle, SkinsAreCachedUnderTheirBareNames)
{
    QPixmapCache::clear();
    QPixmap grey;
    ASSERT_TRUE(style->skinPixmap("skin/slider_grey_brush.png", grey));
    QPixmap cached;
    ASSERT_TRUE(QPixmapCache::find(QStringLiteral("skin/slider_grey_brush.png"), &cached));
    EXPECT_EQ(cached.size(), QSize(1, 8));
    // The full resource path must not serve as a key.
    EXPECT_FALSE(QPixmapCache::find(QStringLiteral(":/OldStyle/skin/slider_grey_brush.png"), &cached));

    // Starts as a valid 4x4 pixmap, so the null check below proves that a failed lookup clears its
    // output.
    QPixmap missing(4, 4);
    EXPECT_FALSE(style->skinPixmap("skin/no_such_brush.png", missing));
    EXPECT_TRUE(missing.isNull());
}

TEST_F(KestoOldStyle, MissingSkinsMeasureZeroAndDrawNothing)
{
    OldStyle bare;
    // Changes the property itself, unlike ElsewhereStyle, so drawing has no working folder to fall
    // back to either.
    bare.setProperty("ResourcePath", QStringLiteral(":/none/"));
    QPixmapCache::clear();
    EXPECT_EQ(bare.pixelMetric(QStyle::PM_SliderThickness), 0);
    EXPECT_EQ(bare.pixelMetric(QStyle::PM_SliderLength), 0);

    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        QStyleOptionSlider option = sliderOption(orientation, {60, 60});
        QImage image(60, 60, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            bare.drawComplexControl(QStyle::CC_Slider, &option, &painter);
        }
        // The option asks for no ticks, so the proxied style adds none and the image has to stay
        // wholly white.
        QImage blank(60, 60, QImage::Format_ARGB32);
        blank.fill(Qt::white);
        EXPECT_EQ(image, blank) << orientation;
    }
    // The cache is shared by the process: the next test starts with an empty one.
    QPixmapCache::clear();
}

// Grabs a slider of the installed style with its option for the geometry.
struct Grab
{
    QImage image;
    // Both rectangles are in widget coordinates. The tests use them as pixel positions in the
    // image, which fits a device pixel ratio of 1.
    QRect groove;
    QRect handle;
};

// The slider is never shown, as grab() renders it off screen. It is 120 pixels long, with the size
// hint's extent across.
Grab grabSlider(Qt::Orientation orientation, int value)
{
    OpenSlider slider(orientation);
    slider.setRange(0, 100);
    slider.setValue(value);
    slider.resize(orientation == Qt::Horizontal ? QSize(120, slider.sizeHint().height())
                                                : QSize(slider.sizeHint().width(), 120));
    QStyleOptionSlider option;
    // Filled in after the resize, because the option copies the widget's current rectangle.
    slider.initStyleOption(&option);
    const QStyle* style = slider.style();
    return {slider.grab().toImage(), style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &slider),
            style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider)};
}

// At the minimum nothing lies before the handle, so no blue may appear anywhere. The scan runs
// from the first column after the handle and stops short of the groove's end, where the right cap
// is drawn.
TEST_F(KestoOldStyle, HorizontalSliderAtItsMinimumIsGreyAfterTheHandle)
{
    const Skins skins;
    const Grab grab = grabSlider(Qt::Horizontal, 0);
    ASSERT_TRUE(grab.handle.isValid());
    EXPECT_FALSE(contains(grab.image, skins.blue));
    const int y = grab.groove.top() + 2;
    for (int x = grab.handle.right() + 1; x < grab.groove.right() - 1; ++x) {
        ASSERT_EQ(at(grab.image, x, y), skins.grey) << x;
    }
    EXPECT_EQ(at(grab.image, grab.groove.right(), y), skins.rightCap);
    // The proxied style may centre the handle above the widget's top edge: look inside.
    const QRect handle = grab.handle & grab.image.rect();
    // The three samples below need separate rows. A handle clipped down to almost nothing would
    // make them meaningless.
    ASSERT_GE(handle.height(), 4);
    EXPECT_EQ(at(grab.image, handle.left(), handle.bottom()), skins.handleEdge);
    EXPECT_EQ(at(grab.image, handle.left() + 1, handle.center().y()), skins.handleMiddle);
    EXPECT_EQ(at(grab.image, handle.left() + 2, handle.top()), skins.handleEdge);
}

// The mirror case: the left cap opens the groove, and blue runs from the third column to the last
// one before the handle.
TEST_F(KestoOldStyle, HorizontalSliderAtItsMaximumIsBlueUpToTheHandle)
{
    const Skins skins;
    const Grab grab = grabSlider(Qt::Horizontal, 100);
    const int y = grab.groove.top() + 2;
    EXPECT_EQ(at(grab.image, grab.groove.left(), y), skins.leftCap);
    for (int x = grab.groove.left() + 2; x < grab.handle.left(); ++x) {
        ASSERT_EQ(at(grab.image, x, y), skins.blue) << x;
    }
    const QRect handle = grab.handle & grab.image.rect();
    EXPECT_EQ(at(grab.image, handle.left() + 1, handle.center().y()), skins.handleMiddle);
}

// The vertical slider takes its metrics from the skins but is not painted with them. The values
// cover both ends and the middle, so neither part of the groove can bring in a skin colour
// unnoticed.
TEST_F(KestoOldStyle, VerticalSliderShowsNoSkin)
{
    const Skins skins;
    for (const int value : {0, 50, 100}) {
        const Grab grab = grabSlider(Qt::Vertical, value);
        for (const QRgb colour : {skins.blue, skins.grey, skins.leftCap, skins.handleEdge, skins.handleMiddle}) {
            EXPECT_FALSE(contains(grab.image, colour)) << value << " " << std::hex << colour;
        }
    }
}

// A vertical slider is used because it shows no skin colours, so what differs from the white image
// points to the ticks.
TEST_F(KestoOldStyle, TicksAreDrawnByTheProxiedStyle)
{
    QStyleOptionSlider option = sliderOption(Qt::Vertical, {40, 100});
    option.tickPosition = QSlider::TicksBothSides;
    // On the range 0 to 100 this asks for ticks at 0, 10, 20 and so on up to 100.
    option.tickInterval = 10;
    QImage image(40, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        style->drawComplexControl(QStyle::CC_Slider, &option, &painter);
    }
    QImage blank(40, 100, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    EXPECT_NE(image, blank);
}

// Its skins are registered with the other style resources, also when no KestoStyle was
// ever built in the process.
TEST(KestoOldStyleDeathTest, FirstStyleOfAProcessFindsItsSkins)
{
    // The threadsafe style runs the test binary anew for the child, instead of only forking. The
    // child thus has no application, style or registered resources from other tests, which is what
    // this test depends on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child answers through its exit code: a thickness of 8 means the skins were found, while
    // missing skins measure 0 and end in exit code 1.
    EXPECT_EXIT(
        {
            testApplication();
            QApplication::setStyle(new OldStyle);
            std::exit(QApplication::style()->pixelMetric(QStyle::PM_SliderThickness) == 8 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
