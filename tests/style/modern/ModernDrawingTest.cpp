// Drawing of the installed ModernStyle, checked on the pixels it leaves in images that were
// pre-filled with a sentinel colour. Options are built by hand where a case needs a state
// that a widget does not produce on its own; real widgets are grabbed where the look
// depends on them.

#include "ComboLabelShots.h"
#include "KestoStyleTestAccess.h"
#include "MessageCapture.h"
#include "TestApplication.h"

#include "gui/docking/MainWindowItem.h"
#include "style/FakeDisabled.h"
#include "style/StyleFactory.h"
#include "style/StyleIcons.h"
#include "style/UiScale.h"
#include "style/kesto/KestoStyleEnums.h"
#include "style/kesto/KestoStyleOptions.h"
#include "style/modern/ModernDrawRoutines.h"
#include "style/modern/ModernStyle.h"
#include "style/palette/ExtendedPalette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QDir>
#include <QFrame>
#include <QPainter>
#include <QPixmapCache>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto::Style;

namespace {

// Opaque magenta: full red and blue, no green. None of the greys expected below can match it, so a
// pixel that still equals it was not painted.
const QColor kSentinel(255, 0, 255);

// Null when the installed style is not a ModernStyle. SetUp asserts the result, so the test bodies
// call through it without a check.
ModernStyle* modern()
{
    return qobject_cast<ModernStyle*>(QApplication::style());
}

// Both calls fix the scale at 1.0. The pixel positions in the tests are written for that scale, so
// a test that changes it has to put it back.
void install(const char* name)
{
    applyStyle(createStyle(QString::fromLatin1(name)), 1.0);
    KestoStyleTestAccess::setStyleScale(1.0);
}

class ModernDrawing : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, because the helpers use QApplication::style()
    // and QApplication::palette().
    static void SetUpTestSuite() { testApplication(); }

    // Each test starts with a newly created ModernStyle. A test may therefore install another
    // style, or rename the style object, without restoring it for the next one.
    void SetUp() override
    {
        install("ModernStyle");
        // A fatal failure in SetUp keeps the test body from running, so a wrong style shows up
        // here and not as a null dereference later.
        ASSERT_NE(modern(), nullptr);
    }
};

// A new QImage has undefined contents, so the fill is what makes the comparisons with the sentinel
// meaningful.
QImage canvas(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(kSentinel);
    return image;
}

// Runs the drawing callback on a fresh canvas and returns the result. The painter is ended
// explicitly because the image must not be handed out while it is still being painted on.
QImage paint(QSize size, const std::function<void(QPainter&)>& draw)
{
    QImage image = canvas(size);
    QPainter painter(&image);
    draw(painter);
    painter.end();
    return image;
}

// Draws through the application's style, so it shows whichever style was installed last. Without a
// widget the style has only the option to go by, which several tests rely on.
QImage primitive(QSize size, QStyle::PrimitiveElement element, const QStyleOption& option,
                 const QWidget* widget = nullptr)
{
    return paint(size, [&](QPainter& p) { QApplication::style()->drawPrimitive(element, &option, &p, widget); });
}

QImage control(QSize size, QStyle::ControlElement element, const QStyleOption& option,
               const QWidget* widget = nullptr)
{
    return paint(size, [&](QPainter& p) { QApplication::style()->drawControl(element, &option, &p, widget); });
}

// The style gets the option as const, but the caller still holds the same object, so a test can
// check afterwards that drawing left it unchanged.
QImage complex(QSize size, QStyle::ComplexControl control, const QStyleOptionComplex& option,
               const QWidget* widget = nullptr)
{
    return paint(size, [&](QPainter& p) {
        QApplication::style()->drawComplexControl(control, &option, &p, widget);
    });
}

// Builds an option that covers the whole canvas from (0, 0). A state passed in replaces the
// default and is not added to it: leaving out State_Enabled is how a test asks for a disabled
// element. The palette is read at the call, so the style has to be installed first.
template<typename Option>
Option optionOf(QSize size, QStyle::State state = QStyle::State_Enabled)
{
    Option option;
    option.rect = QRect(QPoint(0, 0), size);
    option.state = state;
    option.palette = QApplication::palette();
    return option;
}

::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance = 2)
{
    // The channels are compared one by one, alpha included. With the default tolerance of 2 an
    // expected grey of 215 accepts 213 to 217.
    if (std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance
        && std::abs(actual.alpha() - expected.alpha()) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "got " << actual.red() << "," << actual.green() << "," << actual.blue() << ","
           << actual.alpha() << " expected " << expected.red() << "," << expected.green() << ","
           << expected.blue() << "," << expected.alpha();
}

// fromRgba keeps the alpha channel, which fromRgb would drop; some expected colours are half
// transparent.
QColor at(const QImage& image, int x, int y)
{
    return QColor::fromRgba(image.pixel(x, y));
}

// Equal up to the rounding of converting between premultiplied and straight alpha.
bool sameImage(const QImage& a, const QImage& b)
{
    // The sizes come first, because the loop below reads both images at the coordinates of the
    // first.
    if (a.size() != b.size()) {
        return false;
    }
    // In premultiplied form a fully transparent pixel is all zeros, so colour hidden under zero
    // alpha does not count: (255, 0, 0, 0) equals (0, 0, 0, 0).
    const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pa.height(); ++y) {
        for (int x = 0; x < pa.width(); ++x) {
            const QRgb u = pa.pixel(x, y);
            const QRgb v = pb.pixel(x, y);
            if (std::abs(qRed(u) - qRed(v)) > 1 || std::abs(qGreen(u) - qGreen(v)) > 1
                || std::abs(qBlue(u) - qBlue(v)) > 1 || std::abs(qAlpha(u) - qAlpha(v)) > 1) {
                return false;
            }
        }
    }
    return true;
}

QColor greyOf(int v)
{
    return QColor(v, v, v);
}

// Writes an enlarged PNG only when the environment variable names a directory; a normal run writes
// nothing. The result of save is ignored, so a bad directory cannot fail a test. An 80 x 24 image
// at zoom 4 becomes 320 x 96.
void saveForViewing(const QImage& image, const char* name, int zoom = 4)
{
    const QByteArray dir = qgetenv("VYRO_STYLE_SHOTS");
    if (!dir.isEmpty()) {
        // Enlarged, so that single pixels can be told apart when looking at it.
        image.scaled(image.size() * zoom).save(
            QDir(QString::fromLocal8Bit(dir)).filePath(QLatin1String(name) + QLatin1String(".png")));
    }
}

// --- Pixel table ---------------------------------------------------------------------------

TEST_F(ModernDrawing, CommandButtonColoursFollowTheStatePriority)
{
    struct Case
    {
        QStyle::State state;
        // Grey level expected in the middle of the button, away from the outline and the rounded
        // corners.
        int centre;
    };
    const QStyle::State on = QStyle::State_Enabled;
    const std::vector<Case> cases = {
        {on, 215},
        {on | QStyle::State_MouseOver, 127},
        {on | QStyle::State_Sunken, 91},
        {on | QStyle::State_On, 153},
        // A disabled button looks like a normal one: checked, pressed or hovered.
        {QStyle::State_On, 215},
        {QStyle::State_MouseOver | QStyle::State_Sunken, 215},
    };
    // The last two cases leave out State_Enabled and expect the normal 215, so being disabled wins
    // over checked, pressed and hovered.
    for (const Case& c : cases) {
        const auto option = optionOf<QStyleOptionButton>(QSize(80, 24), c.state);
        const QImage image = primitive(QSize(80, 24), QStyle::PE_PanelButtonCommand, option);
        EXPECT_TRUE(near(at(image, 40, 12), greyOf(c.centre))) << int(c.state);
    }
    const auto normal = optionOf<QStyleOptionButton>(QSize(80, 24));
    const QImage image = primitive(QSize(80, 24), QStyle::PE_PanelButtonCommand, normal);
    // Column 0 at half height lies on the straight part of the left outline; in row 0 or 23 the
    // corner would interfere.
    EXPECT_TRUE(near(at(image, 0, 12), greyOf(150)));
    saveForViewing(image, "button");

    // Focus replaces the outline by a blue one two pixels wide, seen in columns 0 and 1, while the
    // fill stays at the normal 215.
    const auto focused = optionOf<QStyleOptionButton>(QSize(80, 24), on | QStyle::State_HasFocus);
    const QImage focus = primitive(QSize(80, 24), QStyle::PE_PanelButtonCommand, focused);
    EXPECT_TRUE(near(at(focus, 0, 12), QColor(52, 158, 217)));
    EXPECT_TRUE(near(at(focus, 1, 12), QColor(52, 158, 217)));
    EXPECT_TRUE(near(at(focus, 40, 12), greyOf(215)));
}

// The label of a checked or pressed button is highlighted only while the button is enabled.
TEST_F(ModernDrawing, DisabledPushButtonLabelIsNotHighlighted)
{
    const QColor plain(200, 0, 0);
    const QColor highlighted(0, 200, 0);
    // Draws only the label and counts the pixels that are clearly red or clearly green. The
    // sentinel's blue of 255 keeps unpainted background out of both counts.
    const auto textColours = [&](QStyle::State state) {
        auto option = optionOf<QStyleOptionButton>(QSize(80, 24), state);
        option.text = QStringLiteral("Button");
        option.palette.setColor(QPalette::ButtonText, plain);
        option.palette.setColor(QPalette::HighlightedText, highlighted);
        // setColor without a group sets the role in all groups, so both test colours exist in the
        // Disabled group too. What is measured is therefore which role the style picks, not which
        // group.
        if (!(state & QStyle::State_Enabled)) {
            option.palette.setCurrentColorGroup(QPalette::Disabled);
        }
        const QImage image = control(QSize(80, 24), QStyle::CE_PushButtonLabel, option);
        int reds = 0;
        int greens = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                // The limits leave out antialiased edges: red blended half into the sentinel gives
                // about (227, 0, 127), and its blue is over 60.
                reds += qRed(px) > 150 && qGreen(px) < 60 && qBlue(px) < 60 ? 1 : 0;
                greens += qGreen(px) > 150 && qRed(px) < 60 && qBlue(px) < 60 ? 1 : 0;
            }
        }
        return std::make_pair(reds, greens);
    };
    struct Case
    {
        QStyle::State state;
        bool highlight;
    };
    const QStyle::State on = QStyle::State_Enabled;
    for (const Case& c : {Case{on, false}, Case{on | QStyle::State_On, true},
                          Case{on | QStyle::State_Sunken, true}, Case{QStyle::State_On, false},
                          Case{QStyle::State_Sunken | QStyle::State_MouseOver, false}}) {
        const auto [reds, greens] = textColours(c.state);
        // The expected colour needs more than ten pixels, so that a missing label fails, and the
        // other colour must not appear at all.
        EXPECT_GT(c.highlight ? greens : reds, 10) << int(c.state);
        EXPECT_EQ(c.highlight ? reds : greens, 0) << int(c.state);
    }
}

// Samples the same pixel of the same button as the table above; only the installed look differs,
// and the fill goes from 215 to 74.
TEST_F(ModernDrawing, GrayTakesItsOwnPalette)
{
    install("ModernGray");
    // ModernGray is served by the same ModernStyle class, so the cast has to succeed here too.
    ASSERT_NE(modern(), nullptr);
    const auto option = optionOf<QStyleOptionButton>(QSize(80, 24));
    const QImage image = primitive(QSize(80, 24), QStyle::PE_PanelButtonCommand, option);
    EXPECT_TRUE(near(at(image, 40, 12), greyOf(74)));
}

// Range 0 to 100 with the position in the middle. On a 200 pixel wide slider the handle then sits
// near column 100, and columns 50 and 150 show the track on either side of it.
QStyleOptionSlider sliderOption(QSize size, Qt::Orientation orientation, int pageStep = 10)
{
    auto option = optionOf<QStyleOptionSlider>(size);
    option.orientation = orientation;
    option.minimum = 0;
    option.maximum = 100;
    // Position and value are set together, so the result does not depend on which of them the
    // style reads.
    option.sliderPosition = option.sliderValue = 50;
    option.pageStep = pageStep;
    option.subControls = QStyle::SC_All;
    // The orientation is told twice, in its own field and in the state flags, and the two have to
    // agree.
    if (orientation == Qt::Horizontal) {
        option.state |= QStyle::State_Horizontal;
    }
    return option;
}

// The track is dark (74) before the handle and light (179) after it. Row 7 is the middle row of
// the 15.
TEST_F(ModernDrawing, SliderTrackAndHandle)
{
    const QSize size(200, 15);
    auto option = sliderOption(size, Qt::Horizontal);
    // The handle is found by asking the style, so the sample point follows its geometry instead of
    // repeating it.
    const QRect handle = modern()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle);
    const QImage image = complex(size, QStyle::CC_Slider, option);
    saveForViewing(image, "slider");
    EXPECT_TRUE(near(at(image, 50, 7), greyOf(74)));
    EXPECT_TRUE(near(at(image, 150, 7), greyOf(179)));
    EXPECT_TRUE(near(at(image, handle.center().x(), handle.center().y()), greyOf(152)));
    // The 5-pixel track leaves the rows above it alone.
    EXPECT_EQ(at(image, 20, 2), kSentinel);

    // Only the flag is removed; rectangle and position stay, so the handle is sampled at the same
    // point and turns from 152 to 190.
    option.state &= ~QStyle::State_Enabled;
    const QImage disabled = complex(size, QStyle::CC_Slider, option);
    EXPECT_TRUE(near(at(disabled, handle.center().x(), handle.center().y()), greyOf(190)));

    // A fake-disabled widget keeps the enabled handle.
    QWidget parent;
    QWidget child(&parent);
    // The flag is set on the parent and queried on the child, so the state passes down to child
    // widgets. The assertion checks this first, since the drawing below would otherwise prove
    // nothing.
    setFakeDisabled(&parent, 1, true);
    ASSERT_TRUE(isFakeDisabled(&child));
    // The option still says disabled. The child widget passed along is the only difference from
    // the previous drawing, and it brings the handle back to 152.
    const QImage fake = complex(size, QStyle::CC_Slider, option, &child);
    EXPECT_TRUE(near(at(fake, handle.center().x(), handle.center().y()), greyOf(152)));
    // ... and the option is handed back unchanged.
    EXPECT_FALSE(option.state & QStyle::State_Enabled);
}

TEST_F(ModernDrawing, ExtendedSliderBrushReplacesBothColoursUnlessTransparent)
{
    const QSize size(200, 15);
    ExtendedSliderOption option;
    // Only the QStyleOptionSlider part is assigned; the groove brush is a member of the derived
    // option and is set separately.
    static_cast<QStyleOptionSlider&>(option) = sliderOption(size, Qt::Horizontal);
    option.grooveBrush = QBrush(Qt::red);
    QImage image = complex(size, QStyle::CC_Slider, option);
    EXPECT_TRUE(near(at(image, 50, 7), Qt::red));
    EXPECT_TRUE(near(at(image, 150, 7), Qt::red));
    // A fully transparent brush counts as no brush: the normal dark track returns, where painting
    // with it would have left the track empty.
    option.grooveBrush = QBrush(Qt::transparent);
    image = complex(size, QStyle::CC_Slider, option);
    EXPECT_TRUE(near(at(image, 50, 7), greyOf(74)));
}

// With a page step of 100 and a range of 100 the slider takes 100 / (100 + 100), half of the
// groove, and position 0 puts it at the left. Column 50 is therefore slider and column 150 groove.
TEST_F(ModernDrawing, ScrollBarSliderIsAPill)
{
    const QSize size(200, 12);
    auto option = sliderOption(size, Qt::Horizontal, 100);
    option.sliderPosition = option.sliderValue = 0;
    QImage image = complex(size, QStyle::CC_ScrollBar, option);
    saveForViewing(image, "scrollbar");
    EXPECT_TRUE(near(at(image, 150, 6), greyOf(215)));
    // Row 0 is the edge line of the groove, darker than its fill of 215.
    EXPECT_TRUE(near(at(image, 150, 0), greyOf(188)));
    EXPECT_TRUE(near(at(image, 50, 6), greyOf(102)));

    // Hover shows only when the slider is the active part.
    option.state |= QStyle::State_MouseOver;
    image = complex(size, QStyle::CC_ScrollBar, option);
    EXPECT_TRUE(near(at(image, 50, 6), greyOf(102)));
    option.activeSubControls = QStyle::SC_ScrollBarSlider;
    image = complex(size, QStyle::CC_ScrollBar, option);
    EXPECT_TRUE(near(at(image, 50, 6), greyOf(112)));
    // The flags add up over the test: the slider is now hovered, active and pressed, and pressed
    // (122) wins over hovered (112).
    option.state |= QStyle::State_Sunken;
    image = complex(size, QStyle::CC_ScrollBar, option);
    EXPECT_TRUE(near(at(image, 50, 6), greyOf(122)));
}

// Minimum and maximum are both 0, so the slider's share is 100 / (0 + 100), the whole groove.
// Column 190 tells this from the half-length slider of the previous test.
TEST_F(ModernDrawing, ScrollBarWithoutRangeShowsAWholeLengthSlider)
{
    const QSize size(200, 12);
    auto option = sliderOption(size, Qt::Horizontal, 100);
    option.maximum = 0;
    option.sliderPosition = option.sliderValue = 0;
    const QImage image = complex(size, QStyle::CC_ScrollBar, option);
    EXPECT_TRUE(near(at(image, 100, 6), greyOf(102)));
    EXPECT_TRUE(near(at(image, 190, 6), greyOf(102)));
}

// Draws the slider element alone, without the groove, so the sentinel shows where the pill does
// not reach. With both properties set its edge is in column 0; without them column 0 stays free
// and the edge moves to column 1.
TEST_F(ModernDrawing, VerticalPillHonoursTheBorderProperties)
{
    const QSize size(12, 100);
    auto option = sliderOption(size, Qt::Vertical);
    QScrollBar bar(Qt::Vertical);
    bar.setProperty("noScrollLeftBorder", true);
    bar.setProperty("noScrollRightBorder", true);
    QImage image = control(size, QStyle::CE_ScrollBarSlider, option, &bar);
    EXPECT_TRUE(near(at(image, 0, 50), greyOf(160)));
    EXPECT_TRUE(near(at(image, 6, 50), greyOf(102)));

    QScrollBar plain(Qt::Vertical);
    image = control(size, QStyle::CE_ScrollBarSlider, option, &plain);
    EXPECT_EQ(at(image, 0, 50), kSentinel);
    EXPECT_TRUE(near(at(image, 1, 50), greyOf(160)));
    EXPECT_TRUE(near(at(image, 6, 50), greyOf(102)));
}

// The option has no text and no icon column, so the sample near the top right can only show the
// background. An unselected item paints its own background (221) and does not leave the canvas as
// it was.
TEST_F(ModernDrawing, MenuItemBackground)
{
    auto option = optionOf<QStyleOptionMenuItem>(QSize(120, 22));
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.maxIconWidth = 0;
    option.state |= QStyle::State_Selected;
    QImage image = control(QSize(120, 22), QStyle::CE_MenuItem, option);
    EXPECT_TRUE(near(at(image, 100, 3), greyOf(127)));
    option.state &= ~QStyle::State_Selected;
    image = control(QSize(120, 22), QStyle::CE_MenuItem, option);
    EXPECT_TRUE(near(at(image, 100, 3), greyOf(221)));
}

// A tab in the middle of a row above its page: it has neighbours on both sides and its base is the
// bottom edge, which decides the corners and rows sampled below.
QStyleOptionTab tabOption(QSize size, bool selected)
{
    auto option = optionOf<QStyleOptionTab>(size);
    option.shape = QTabBar::RoundedNorth;
    option.position = QStyleOptionTab::Middle;
    if (selected) {
        option.state |= QStyle::State_Selected;
    }
    return option;
}

// The rows at the bottom tell the two states apart. A selected tab keeps its fill of 127 in row 23
// and so opens towards the page; an unselected one has a line of 188 there and leaves row 24
// unpainted.
TEST_F(ModernDrawing, TabShape)
{
    const QSize size(60, 25);
    QImage image = control(size, QStyle::CE_TabBarTabShape, tabOption(size, true));
    saveForViewing(image, "tab-selected");
    EXPECT_TRUE(near(at(image, 30, 12), greyOf(127)));
    EXPECT_TRUE(near(at(image, 30, 23), greyOf(127)));
    // The top corners are rounded, so the corner pixel is left untouched.
    EXPECT_EQ(at(image, 0, 0), kSentinel);
    EXPECT_TRUE(near(at(image, 0, 20), greyOf(188)));
    // The bottom corners are square: the base side is filled to the edge.
    EXPECT_TRUE(near(at(image, 0, 22), greyOf(188)));
    // The rightmost column belongs to the extension towards the next tab: filled, not
    // outlined.
    EXPECT_TRUE(near(at(image, 59, 12), greyOf(127)));

    image = control(size, QStyle::CE_TabBarTabShape, tabOption(size, false));
    EXPECT_TRUE(near(at(image, 30, 12), greyOf(215)));
    EXPECT_TRUE(near(at(image, 30, 23), greyOf(188)));
    EXPECT_EQ(at(image, 30, 24), kSentinel);

    QTabBar bar;
    // The colour comes from a dynamic property of the tab bar, so it only works when the bar is
    // passed as the widget. It replaces the normal selected fill of 127.
    bar.setProperty("ActiveTabColor", QColor(Qt::red));
    image = control(size, QStyle::CE_TabBarTabShape, tabOption(size, true), &bar);
    EXPECT_TRUE(near(at(image, 30, 12), Qt::red));
}

// The title is far too long for 80 pixels, so the label must be cut. The test looks for text
// pixels outside the text rectangle, which is where an uncut title would run.
TEST_F(ModernDrawing, SelectedTabTextIsBoldAndElided)
{
    QTabBar bar;
    bar.addTab(QStringLiteral("A rather long tab title that cannot fit"));
    bar.setElideMode(Qt::ElideRight);
    const QSize size(80, 25);
    auto option = tabOption(size, true);
    option.text = bar.tabText(0);
    QImage image = control(size, QStyle::CE_TabBarTab, option, &bar);
    saveForViewing(image, "tab-elided");
    QFont bold = bar.font();
    // 75 is bold on the weight scale of Qt 5, which runs from 0 to 99.
    bold.setWeight(75);
    const QRect textRect = modern()->subElementRect(QStyle::SE_TabBarTabText, &option, &bar);
    const QString expected = QFontMetrics(bold).elidedText(option.text, Qt::ElideRight, textRect.width(),
                                                           Qt::TextShowMnemonic);
    // Guards the test itself: if the bold title fitted the rectangle, nothing would have to be
    // elided and the pixel check would pass without meaning.
    EXPECT_NE(expected, option.text);
    // The text pixels stay inside the text rectangle (moved up by 3 for the label).
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The label is near white, and with a tolerance of 30 its brighter edge pixels count
            // as well. The rectangle is grown by one pixel on each side for antialiasing, and by
            // three more at the top for the shift, which makes 4.
            if (near(at(image, x, y), greyOf(255), 30) && !textRect.adjusted(-1, -4, 1, 1).contains(x, y)) {
                ADD_FAILURE() << "text pixel outside at " << x << "," << y;
                // Stops at the first stray pixel; an uncut label would otherwise report hundreds.
                return;
            }
        }
    }
}

// The separator runs from dark (198) in its first column to light (228) in its last. The line edit
// frame paints its inside too: column 10 is well past the border and is not the sentinel.
TEST_F(ModernDrawing, ToolBarSeparatorAndLineEdit)
{
    auto option = optionOf<QStyleOption>(QSize(6, 30), QStyle::State_Enabled | QStyle::State_Horizontal);
    QImage image = primitive(QSize(6, 30), QStyle::PE_IndicatorToolBarSeparator, option);
    EXPECT_TRUE(near(at(image, 0, 15), greyOf(198)));
    EXPECT_TRUE(near(at(image, 5, 15), greyOf(228)));

    auto frame = optionOf<QStyleOptionFrame>(QSize(100, 20));
    image = primitive(QSize(100, 20), QStyle::PE_FrameLineEdit, frame);
    EXPECT_TRUE(near(at(image, 0, 10), greyOf(188)));
    EXPECT_TRUE(near(at(image, 10, 10), greyOf(228)));
}

// Leaves the combo box not editable and without text, so samples in the edit field show plain
// fill.
QStyleOptionComboBox comboOption(QSize size)
{
    auto option = optionOf<QStyleOptionComboBox>(size);
    option.subControls = QStyle::SC_All;
    return option;
}

TEST_F(ModernDrawing, ComboBoxFill)
{
    const QSize size(120, 23);
    auto option = comboOption(size);
    QImage image = complex(size, QStyle::CC_ComboBox, option);
    saveForViewing(image, "combo");
    EXPECT_TRUE(near(at(image, 40, 11), greyOf(215)));
    option.state |= QStyle::State_MouseOver;
    image = complex(size, QStyle::CC_ComboBox, option);
    EXPECT_TRUE(near(at(image, 40, 11), greyOf(127)));
    // The hover flag is still set from the step before. An editable combo box ignores it and shows
    // 228, the same fill as a line edit.
    option.editable = true;
    image = complex(size, QStyle::CC_ComboBox, option);
    EXPECT_TRUE(near(at(image, 40, 11), greyOf(228)));
}

// The style's object name decides where the arrow images are looked up. Under a name that has
// none, combo box and spin box must leave the arrow out and keep their normal fill, without a Qt
// warning.
TEST_F(ModernDrawing, ArrowsOfAMissingApplicationStyleDrawNothing)
{
    QApplication::style()->setObjectName(QStringLiteral("NoSuchStyle"));
    // Without this an arrow left in the cache by an earlier drawing could be used, and the failed
    // lookup would not be reached.
    QPixmapCache::clear();
    QtMessageCapture capture;
    const QSize size(120, 23);
    auto combo = comboOption(size);
    const QImage withoutArrow = complex(size, QStyle::CC_ComboBox, combo);
    const QRect arrow = modern()->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow);
    // The point lies slightly left of and below the centre of the arrow's rectangle; the plain
    // fill of 215 there shows that no arrow was painted over it.
    EXPECT_TRUE(near(at(withoutArrow, arrow.center().x() - 3, arrow.center().y() + 1), greyOf(215)));

    QSpinBox spin;
    // The spin box takes its arrow setting from this dynamic property, so the widget has to go
    // along with both the drawing and the rectangle query.
    spin.setProperty("SpinBoxDownArrow", true);
    auto spinOption = optionOf<QStyleOptionSpinBox>(QSize(80, 23));
    spinOption.subControls = QStyle::SC_All;
    const QImage spinImage = complex(QSize(80, 23), QStyle::CC_SpinBox, spinOption, &spin);
    const QRect down = modern()->subControlRect(QStyle::CC_SpinBox, &spinOption, QStyle::SC_SpinBoxDown, &spin);
    EXPECT_TRUE(near(at(spinImage, down.center().x() - 3, down.center().y() + 1), greyOf(228)));
    EXPECT_TRUE(capture.problems().isEmpty()) << capture.problems().join('\n').toStdString();
}

// Being a child of a tab bar is what marks the button as one of the bar's scroll buttons. The
// sample at (3, 3) is near the corner, away from the arrow.
TEST_F(ModernDrawing, TabBarScrollButton)
{
    QTabBar bar;
    // Declared after the bar, so it is destroyed first; the bar would otherwise delete a child
    // that lives on the stack.
    QToolButton button(&bar);
    button.setArrowType(Qt::LeftArrow);
    auto option = optionOf<QStyleOptionToolButton>(QSize(20, 25));
    option.arrowType = Qt::LeftArrow;
    option.subControls = QStyle::SC_ToolButton;
    QImage image = complex(QSize(20, 25), QStyle::CC_ToolButton, option, &button);
    saveForViewing(image, "tab-scroll");
    EXPECT_TRUE(near(at(image, 3, 3), greyOf(215)));
    option.state |= QStyle::State_MouseOver;
    image = complex(QSize(20, 25), QStyle::CC_ToolButton, option, &button);
    EXPECT_TRUE(near(at(image, 3, 3), greyOf(236)));
}

// --- Panel --------------------------------------------------------------------------------

// An icon button's icon is centred in the whole button as QIcon::paint centres it, at no
// more than the button's icon size.
TEST_F(ModernDrawing, IconButtonCentresItsIconInTheButton)
{
    struct Case
    {
        QSize button;
        QSize iconSize;
        // Side length of the square pixmap the icon is made of.
        int pixmap;
        // Bounding rectangle of the icon's pixels in the finished image.
        QRect expected;
    };
    // Button and icon are halved separately, each rounded down: 25 / 2 - 16 / 2 = 12 - 8 = 4, but
    // 24 / 2 - 15 / 2 = 12 - 7 = 5. Halving the difference of 9 would give the same number for
    // both. An invalid icon size leaves the pixmap at its own 16 x 16.
    const Case cases[] = {
        {{25, 25}, {16, 16}, 16, {4, 4, 16, 16}},
        {{24, 24}, {15, 15}, 15, {5, 5, 15, 15}},
        {{30, 20}, QSize(), 16, {7, 2, 16, 16}},
        // Larger pixmaps are scaled down to the icon size, or to the button.
        {{40, 40}, {16, 16}, 32, {12, 12, 16, 16}},
        {{20, 20}, {32, 32}, 32, {0, 0, 20, 20}},
    };
    for (const char* shape : {"None", "ToolType"}) {
        QToolButton button;
        button.setProperty("kestoShape", QString::fromLatin1(shape));
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << shape << " " << c.button.width() << "x"
                                            << c.button.height() << " pixmap " << c.pixmap);
            QPixmap pixmap(c.pixmap, c.pixmap);
            // A solid colour stays solid when it is scaled, so the exact comparison below finds
            // the whole icon.
            pixmap.fill(QColor(255, 0, 0));
            auto option = optionOf<QStyleOptionToolButton>(c.button);
            option.icon = QIcon(pixmap);
            option.iconSize = c.iconSize;
            option.toolButtonStyle = Qt::ToolButtonIconOnly;
            option.subControls = QStyle::SC_ToolButton;
            const QImage image = complex(c.button, QStyle::CC_ToolButton, option, &button);
            QRect red;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixel(x, y) == qRgb(255, 0, 0)) {
                        // The union with a null rectangle is the other rectangle, so this grows
                        // into the bounding box of the red pixels. If no icon is drawn it stays
                        // null and the comparison fails.
                        red |= QRect(x, y, 1, 1);
                    }
                }
            }
            EXPECT_EQ(red, c.expected)
                << red.x() << "," << red.y() << " " << red.width() << "x" << red.height();
        }
    }
}

// A sunken panel is dark (148) along the top and left and light (228) along the bottom and right,
// around a fill of 188. The rounded corner leaves the corner pixel unpainted.
TEST_F(ModernDrawing, RoundedSunkenPanel)
{
    QFrame frame;
    frame.setProperty("kestoShape", "RoundedFill");
    const QSize size(60, 40);
    auto option = optionOf<QStyleOptionFrame>(size, QStyle::State_Enabled | QStyle::State_Sunken);
    option.lineWidth = 1;
    const QImage image = primitive(size, QStyle::PE_Frame, option, &frame);
    saveForViewing(image, "panel");
    EXPECT_TRUE(near(at(image, 30, 0), greyOf(148)));
    EXPECT_TRUE(near(at(image, 0, 20), greyOf(148)));
    EXPECT_TRUE(near(at(image, 30, 39), greyOf(228)));
    EXPECT_TRUE(near(at(image, 59, 20), greyOf(228)));
    EXPECT_TRUE(near(at(image, 30, 20), greyOf(188)));
    EXPECT_EQ(at(image, 0, 0), kSentinel);

    // At device ratio 2 the same logical panel has a 2-device-pixel edge.
    QImage dense(size * 2, QImage::Format_ARGB32);
    dense.fill(kSentinel);
    // The ratio has to be set before the painter is opened. The option keeps its logical 60 x 40
    // while the image has 120 x 80 pixels, so device row 40 is logical row 20 and column 119 is
    // the right edge.
    dense.setDevicePixelRatio(2);
    {
        QPainter p(&dense);
        QApplication::style()->drawPrimitive(QStyle::PE_Frame, &option, &p, &frame);
    }
    EXPECT_TRUE(near(at(dense, 0, 40), greyOf(148)));
    EXPECT_TRUE(near(at(dense, 1, 40), greyOf(148)));
    EXPECT_TRUE(near(at(dense, 2, 40), greyOf(188)));
    EXPECT_TRUE(near(at(dense, 119, 40), greyOf(228)));
    EXPECT_EQ(at(dense, 0, 0), kSentinel);
}

// An empty rectangle is valid and simply draws nothing, while a negative size or line width is
// refused with one warning.
TEST_F(ModernDrawing, StylePanelBadInput)
{
    const QPalette palette = QApplication::palette();
    const QBrush fill(Qt::red);
    struct Case
    {
        QRect rect;
        int lineWidth;
        int warnings;
    };
    const std::vector<Case> cases = {
        {QRect(0, 0, 0, 20), 1, 0},
        {QRect(0, 0, 20, 0), 1, 0},
        {QRect(0, 0, -5, 20), 1, 1},
        {QRect(0, 0, 20, 20), -1, 1},
    };
    for (const Case& c : cases) {
        // Created anew for every case, so the count starts at zero and the drawing happens while
        // it is listening.
        QtMessageCapture capture;
        const QImage image = paint(QSize(30, 30), [&](QPainter& p) {
            qDrawStylePanel(&p, c.rect, palette, QFrame::Sunken, c.lineWidth, &fill, 4);
        });
        const QStringList problems = capture.problems();
        EXPECT_EQ(problems.count(QStringLiteral("qDrawStylePanel: Invalid parameters")), c.warnings)
            << problems.join('\n').toStdString();
        // The total has to match as well, so that a different message next to the expected one is
        // noticed.
        EXPECT_EQ(problems.size(), c.warnings);
        if (c.warnings == 0) {
            // This point would lie inside a 20 x 20 panel, so it shows that the empty rectangle
            // was not widened into a real one.
            EXPECT_EQ(at(image, 10, 10), kSentinel);
        }
    }
}

// --- Skins --------------------------------------------------------------------------------

TEST_F(ModernDrawing, CheckAndRadioSkinsFollowTheState)
{
    const QStyle::State enabled = QStyle::State_Enabled;
    struct Variant
    {
        QStyle::State state;
        const char* suffix;
    };
    // The state decides the suffix: pressed wins over hovered, and without State_Enabled the
    // disabled skin is used although both other flags are set.
    const std::vector<Variant> variants = {
        {enabled, ""},
        {enabled | QStyle::State_MouseOver, "-hovered"},
        {enabled | QStyle::State_Sunken | QStyle::State_MouseOver, "-clicked"},
        {QStyle::State_Sunken | QStyle::State_MouseOver, "-disabled"},
    };
    struct Kind
    {
        QStyle::PrimitiveElement element;
        QStyle::State state;
        const char* name;
    };
    const std::vector<Kind> kinds = {
        {QStyle::PE_IndicatorCheckBox, QStyle::State_Off, "skin/checkbox-normal"},
        {QStyle::PE_IndicatorCheckBox, QStyle::State_On, "skin/checkbox-checked"},
        {QStyle::PE_IndicatorCheckBox, QStyle::State_NoChange, "skin/checkbox-partial"},
        {QStyle::PE_IndicatorRadioButton, QStyle::State_Off, "skin/radiobutton-normal"},
        {QStyle::PE_IndicatorRadioButton, QStyle::State_On, "skin/radiobutton-checked"},
    };
    for (const Kind& kind : kinds) {
        for (const Variant& variant : variants) {
            // Joins the parts to one file name, for example skin/checkbox-checked-hovered.svg.
            // Five kinds and four variants give 20 names.
            const QByteArray name = QByteArray(kind.name) + variant.suffix + ".svg";
            QPixmap skin;
            ASSERT_TRUE(modern()->skinPixmap(name.constData(), skin)) << name.constData();
            const QImage expected = skin.toImage();
            // The option is exactly as large as the skin, so the style has no reason to scale it
            // and the pixels can be compared one to one.
            auto option = optionOf<QStyleOptionButton>(skin.size(), kind.state | variant.state);
            QImage drawn(skin.size(), QImage::Format_ARGB32);
            drawn.fill(Qt::transparent);
            {
                QPainter p(&drawn);
                // Copied, not blended, so that the comparison is exact at the soft edges.
                p.setCompositionMode(QPainter::CompositionMode_Source);
                QApplication::style()->drawPrimitive(kind.element, &option, &p);
            }
            EXPECT_TRUE(sameImage(drawn, expected)) << name.constData();
        }
    }
}

// Draws the arrow image through the style and compares it with the same image loaded directly, to
// show that the gray look brightens it and keeps its transparency.
TEST_F(ModernDrawing, ArrowImageIsLightenedOnGray)
{
    install("ModernGray");
    ArrowToolButtonOption option;
    option.rect = QRect(0, 0, 40, 40);
    option.state = QStyle::State_Enabled;
    // The triangle's bounding box runs from 15 to 35 and from 13 to 23, so its centre is (25, 18).
    // The position expected below is derived from this.
    option.arrow = QPolygon({QPoint(15, 13), QPoint(35, 13), QPoint(25, 23)});
    QPixmap arrow;
    const QString path = applicationArrowPath("normal");
    ASSERT_TRUE(svgToPixmap(arrow, path)) << path.toStdString();
    // Straight alpha is needed because lighter() has to work on the real colour and not on one
    // already multiplied by alpha.
    const QImage original = arrow.toImage().convertToFormat(QImage::Format_ARGB32);
    QImage drawn(40, 40, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    {
        QPainter p(&drawn);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        QApplication::style()->drawPrimitive(QStyle::PrimitiveElement(QStyle::PE_CustomBase + 5), &option, &p);
    }
    saveForViewing(drawn, "arrow-gray");
    // The image is centred 5 left of and 3 above the triangle's centre, at (20, 15). An image of
    // 10 x 6 would start at (15, 12).
    const QPoint topLeft(int(std::lround(25 - 5 - original.width() / 2.0)),
                         int(std::lround(18 - 3 - original.height() / 2.0)));
    int opaque = 0;
    int partial = 0;
    for (int y = 0; y < original.height(); ++y) {
        for (int x = 0; x < original.width(); ++x) {
            const QColor source = QColor::fromRgba(original.pixel(x, y));
            const QColor result = QColor::fromRgba(drawn.pixel(topLeft + QPoint(x, y)));
            if (source.alpha() == 255) {
                ++opaque;
                // lighter(150) raises the brightness by half, so a grey of 100 becomes 150.
                ASSERT_TRUE(near(result, source.lighter(150), 1)) << x << "," << y;
            } else if (source.alpha() > 0) {
                ++partial;
                // Only the alpha is compared at the soft edges; converting faint pixels between
                // alpha formats rounds their colour too much for a tolerance of 1.
                EXPECT_NEAR(result.alpha(), source.alpha(), 1);
            }
        }
    }
    // Both counters must have moved, otherwise an empty or fully opaque image would skip one of
    // the checks unnoticed.
    EXPECT_GT(opaque, 0);
    EXPECT_GT(partial, 0);
}

// --- Custom elements ----------------------------------------------------------------------

TEST_F(ModernDrawing, CustomElementsNeedTheirOwnOptions)
{
    const QSize size(60, 40);
    QStyleOptionViewItem item = optionOf<QStyleOptionViewItem>(size);
    QStyleOptionFrame frame = optionOf<QStyleOptionFrame>(size);
    QStyleOptionToolButton tool = optionOf<QStyleOptionToolButton>(size);
    const QStyleOption plain = optionOf<QStyleOption>(size);
    // The highlight is half transparent. That is why the loop draws on a transparent image: on the
    // opaque sentinel it would blend, and its alpha of 128 could not be read back.
    QColor highlight(127, 127, 127, 128);
    struct Case
    {
        QStyle::PrimitiveElement element;
        const QStyleOption* option;
        QColor colour;
    };
    const std::vector<Case> cases = {
        {CustomPrimitive::ViewItemBase, &item, greyOf(188)},
        {CustomPrimitive::NewsItemBackground, &frame, greyOf(245)},
        {CustomPrimitive::ToolButtonHighlight, &tool, highlight},
    };
    for (const Case& c : cases) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            QApplication::style()->drawPrimitive(c.element, c.option, &p);
        }
        EXPECT_TRUE(near(at(image, 30, 20), c.colour)) << int(c.element);
        // The same element given a plain QStyleOption must leave the canvas alone, since the data
        // it needs is missing.
        const QImage none = primitive(size, c.element, plain);
        EXPECT_EQ(at(none, 30, 20), kSentinel) << int(c.element);
    }

    // Elements that need their widget's geometry draw nothing without one.
    QStyleOptionToolBar toolBar = optionOf<QStyleOptionToolBar>(size);
    EXPECT_EQ(control(size, CustomControl::ToolBarPanel, toolBar), canvas(size));
    EXPECT_EQ(control(size, CustomControl::NewsPanel, frame), canvas(size));
    ComponentSliderOption component;
    component.rect = QRect(QPoint(0, 0), size);
    component.brush = QBrush(Qt::red);
    component.margin = 4;
    EXPECT_EQ(complex(size, CustomComplexControl::ComponentSlider, component), canvas(size));

    // This frame needs neither a special option nor a widget. The samples sit one pixel inside two
    // opposite corners of the 60 x 40 area.
    auto floating = optionOf<QStyleOptionComplex>(size);
    QImage image = complex(size, CustomComplexControl::FloatingDockFrame, floating);
    EXPECT_TRUE(near(at(image, 1, 1), greyOf(170)));
    EXPECT_TRUE(near(at(image, 58, 38), greyOf(170)));
}

// A range slider of the given size whose range runs from 40 to 160.
RangeSliderOption rangeSliderOption(QSize size)
{
    RangeSliderOption option;
    option.rect = QRect(QPoint(0, 0), size);
    option.state = QStyle::State_Enabled;
    option.palette = QApplication::palette();
    option.firstPosition = 40;
    option.secondPosition = 160;
    // The first rectangle lies left of its origin, columns -10 to -1, and the second starts at it,
    // columns 0 to 9.
    option.firstHandle = QRect(-10, 0, 10, 20);
    option.secondHandle = QRect(0, 0, 10, 20);
    return option;
}

// Column 100 is inside the range of 40 to 160 and changes with hover and press; column 180 is
// beyond it and shows the plain track. Pressed is tested together with hovered and wins.
TEST_F(ModernDrawing, RangeSlider)
{
    const QSize size(200, 20);
    RangeSliderOption option = rangeSliderOption(size);
    struct Case
    {
        bool hovered;
        bool pressed;
        int grey;
    };
    for (const Case& c : {Case{false, false, 74}, Case{true, false, 89}, Case{true, true, 96}}) {
        option.rangeHovered = c.hovered;
        option.rangePressed = c.pressed;
        const QImage image = complex(size, CustomComplexControl::RangeSlider, option);
        EXPECT_TRUE(near(at(image, 100, 10), greyOf(c.grey)));
        if (!c.hovered) {
            saveForViewing(image, "range");
            EXPECT_TRUE(near(at(image, 180, 10), greyOf(179)));
        }
    }
}

// Draws one ModernStyle object twice with the same option and changes only the application's style
// in between, so a difference must come from what the style asks about the application.
TEST_F(ModernDrawing, RangeSliderFirstHandleMovesWithTheApplicationStyle)
{
    const QSize size(200, 20);
    RangeSliderOption option = rangeSliderOption(size);
    const auto drawWith = [&](ModernStyle* style) {
        return paint(size, [&](QPainter& p) {
            style->drawComplexControl(CustomComplexControl::RangeSlider, &option, &p);
        });
    };
    // Not installed in the application, so it outlives the call to install below.
    ModernStyle own;
    ASSERT_TRUE(isModernStyleActive());
    const QImage underModern = drawWith(&own);
    install("KestoStyle");
    ASSERT_FALSE(isModernStyleActive());
    const QImage underKesto = drawWith(&own);
    // The first half disc: its leftmost painted column moves right by exactly one pixel.
    const auto leftmost = [](const QImage& image) {
        // Scans row 10 from the left, skips unpainted pixels and the track's 179, and returns the
        // first column with something else. It returns -1 when there is none; two misses also
        // fail, because -1 is not equal to -1 + 1.
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, 10) != kSentinel.rgba() && qRed(image.pixel(x, 10)) != 179) {
                return x;
            }
        }
        return -1;
    };
    EXPECT_EQ(leftmost(underModern), leftmost(underKesto) + 1);
}

// The four lists have 3, 1, 0 and 2 entries, two of them null. Each list has to be walked by its
// own length and null entries have to be skipped.
TEST_F(ModernDrawing, DockSeparatorListsOfDifferentLengths)
{
    QWidget host;
    // The order of declaration matters: the items are destroyed first, then the widgets they point
    // to, then the host. The widgets have then already left the host, which does not delete them a
    // second time.
    std::vector<std::unique_ptr<QWidget>> widgets;
    std::vector<std::unique_ptr<Kesto::GUI::MainWindowItem>> items;
    const auto makeItem = [&](QRect rect) {
        widgets.push_back(std::make_unique<QWidget>(&host));
        widgets.back()->setContentsMargins(1, 1, 1, 1);
        widgets.back()->show();
        items.push_back(std::make_unique<Kesto::GUI::MainWindowItem>(widgets.back().get(), rect));
        return items.back().get();
    };
    // Showing a child does not make it visible before its parent is shown, so the host is shown
    // once the widgets can follow.
    host.show();
    DockSeparatorsOption option;
    option.rect = QRect(0, 0, 100, 100);
    option.palette = QApplication::palette();
    option.leftItems = {makeItem(QRect(10, 10, 20, 20)), nullptr, makeItem(QRect(10, 40, 20, 20))};
    option.rightItems = {makeItem(QRect(60, 10, 20, 20))};
    option.topItems = {};
    option.bottomItems = {nullptr, makeItem(QRect(40, 70, 20, 20))};
    const QImage image = complex(QSize(100, 100), CustomComplexControl::DockSeparators, option);
    // The samples lie on the item edges that face outward or towards the list's side: x = 10 for
    // the left item, x = 60 + 20 - 1 = 79 for the right one and y = 70, the top row of the bottom
    // one.
    EXPECT_TRUE(near(at(image, 10, 50), greyOf(188)));
    EXPECT_TRUE(near(at(image, 79, 20), greyOf(188)));
    EXPECT_TRUE(near(at(image, 50, 70), greyOf(188)));
}

// Checks only that drawing survives options of the wrong type, once without and once with a
// widget. No pixel is looked at.
TEST_F(ModernDrawing, DefaultOptionsSweep)
{
    // Every element, with Qt's and the family's own numbers, given a default option of the
    // base type: nothing may crash.
    QImage image = canvas(QSize(40, 40));
    QPainter p(&image);
    QStyle* style = QApplication::style();
    QStyleOption option;
    option.rect = QRect(0, 0, 40, 40);
    QStyleOptionComplex complexOption;
    complexOption.rect = option.rect;
    QWidget widget;
    // The casts give both entries the same type, which the loop needs to deduce its list from a
    // null pointer and a QWidget pointer.
    for (const QWidget* w : {static_cast<const QWidget*>(nullptr), static_cast<const QWidget*>(&widget)}) {
        for (int e = 0; e <= QStyle::PE_PanelMenu; ++e) {
            style->drawPrimitive(QStyle::PrimitiveElement(e), &option, &p, w);
        }
        for (int e = 1; e <= 6; ++e) {
            style->drawPrimitive(QStyle::PrimitiveElement(QStyle::PE_CustomBase + e), &option, &p, w);
        }
        for (int e = 0; e <= int(QStyle::CE_ShapedFrame); ++e) {
            style->drawControl(QStyle::ControlElement(e), &option, &p, w);
        }
        // Unsigned, because CE_CustomBase is 0xf0000000, which does not fit a signed 32-bit int;
        // the same holds for CC_CustomBase below.
        for (unsigned e = 1; e <= 6; ++e) {
            style->drawControl(QStyle::ControlElement(QStyle::CE_CustomBase + e), &option, &p, w);
        }
        for (int c = 0; c <= int(QStyle::CC_MdiControls); ++c) {
            style->drawComplexControl(QStyle::ComplexControl(c), &complexOption, &p, w);
        }
        for (unsigned c = 1; c <= 10; ++c) {
            style->drawComplexControl(QStyle::ComplexControl(QStyle::CC_CustomBase + c), &complexOption, &p, w);
        }
    }
    SUCCEED();
}

// --- Labels -------------------------------------------------------------------------------

TEST_F(ModernDrawing, ComboLabelPlaceholderAndEditable)
{
    QComboBox box;
    // The text comes from a dynamic property of the widget and is used because the option's
    // current text is empty.
    box.setProperty("PlaceholderText", QStringLiteral("Choose"));
    box.resize(120, 23);
    const QSize size(120, 23);
    auto option = comboOption(size);
    option.currentText.clear();
    QImage image = control(size, QStyle::CE_ComboBoxLabel, option, &box);
    saveForViewing(image, "combo-placeholder");
    // Antialiased text blends the colour into the sentinel; fully covered pixels are the
    // colour itself.
    int textPixels = 0;
    int solid = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = at(image, x, y);
            if (c == kSentinel) {
                continue;
            }
            ++textPixels;
            // The sentinel has no green and the text colour has 149, so green / 149 is the share
            // of text in a pixel. Red and blue must then fall from 255 towards 149 by the same
            // share: green 75 gives a share of 0.50 and a red of about 202.
            const double share = c.green() / 149.0;
            EXPECT_NEAR(c.red(), 255 - (255 - 149) * share, 3) << x << "," << y;
            EXPECT_NEAR(c.blue(), 255 - (255 - 149) * share, 3) << x << "," << y;
            solid += near(c, greyOf(149)) ? 1 : 0;
        }
    }
    // At least one pixel must carry the full colour; faint edge pixels alone would fit the blend
    // formula but not prove the colour.
    EXPECT_GT(solid, 0);
    EXPECT_GT(textPixels, 0);

    // The line edit of an editable combo box shows the text itself, so the label must draw
    // nothing, not even the current text.
    option.editable = true;
    option.currentText = QStringLiteral("Typed");
    image = control(size, QStyle::CE_ComboBoxLabel, option, &box);
    EXPECT_EQ(image, canvas(size));
}

// A combo at its size hint shows its whole label clear of the arrow, in every Modern look and
// at both scales; the shadow looks draw their arrow further into the edit field. The arrow is
// what the empty combo has over one whose arrow images cannot be found.
TEST_F(ModernDrawing, ComboLabelAtTheSizeHintEndsBeforeTheArrow)
{
    for (const char* name : {"ModernStyle", "ModernGray", "ModernDarkShadow", "ModernLightShadow",
                             "ModernMidShadow"}) {
        install(name);
        // Grabs the box as it looks when no arrow image is found. The cache is cleared before the
        // grab so that no stored arrow is used, and again after the name is restored so that later
        // drawings look their images up afresh.
        const auto withoutArrowImages = [name](QComboBox& box) {
            QStyle* style = QApplication::style();
            style->setObjectName(QStringLiteral("NoSuchStyle"));
            QPixmapCache::clear();
            const QImage arrowless = box.grab().toImage();
            style->setObjectName(QString::fromLatin1(name));
            QPixmapCache::clear();
            return arrowless;
        };
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(std::string(name) + " at scale " + std::to_string(int(scale)));
            // The scale has to be set before the fonts are scaled, and both before the combo boxes
            // are made, since their size hint depends on them.
            KestoStyleTestAccess::setStyleScale(scale);
            applyFontSizeScaled(qApp);
            // The last glyph's ink reaches the end of its advance.
            const ComboLabelShots shots = comboLabelShots(QStringLiteral("MW"), withoutArrowImages);
            const std::string shot = std::string("combo-hint-") + name;
            saveForViewing(shots.labelled, (shot + "-" + std::to_string(int(scale))).c_str());
            expectWholeLabelBeforeTheArrow(shots);
        }
    }
    // Scale and application font outlive this test, so both are put back to normal for the tests
    // after it.
    KestoStyleTestAccess::setStyleScale(1.0);
    applyFontSizeScaled(qApp);
}

// Real widgets in the Modern look, grabbed offscreen: they paint without a warning.
TEST_F(ModernDrawing, GrabbedWidgetsPaintCleanly)
{
    // Declared first, so that it hears every message from creating and laying out the widgets to
    // painting the menu at the end.
    QtMessageCapture capture;
    QWidget window;
    window.setAutoFillBackground(true);
    // Widgets added to this layout become children of the window, which deletes them; that is why
    // they are created with new and not released here.
    auto* layout = new QGridLayout(&window);
    auto* push = new QPushButton(QStringLiteral("Apply"));
    auto* checked = new QPushButton(QStringLiteral("Checked"));
    checked->setCheckable(true);
    checked->setChecked(true);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Soft glow"), QStringLiteral("Hard glow")});
    auto* editable = new QComboBox;
    editable->setEditable(true);
    auto* spin = new QSpinBox;
    spin->setProperty("SpinBoxDownArrow", true);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setValue(40);
    auto* scroll = new QScrollBar(Qt::Horizontal);
    scroll->setRange(0, 100);
    scroll->setPageStep(30);
    auto* check = new QCheckBox(QStringLiteral("Grain"));
    check->setChecked(true);
    auto* radio = new QRadioButton(QStringLiteral("Colour"));
    auto* edit = new QLineEdit(QStringLiteral("text"));
    auto* tabs = new QTabWidget;
    tabs->addTab(new QWidget, QStringLiteral("Tone"));
    tabs->addTab(new QWidget, QStringLiteral("Colour"));
    tabs->addTab(new QWidget, QStringLiteral("Grain"));
    auto* glow = new QToolButton;
    glow->setProperty("kestoShape", "None");
    glow->setText(QStringLiteral("Presets"));
    auto* frame = new QFrame;
    frame->setProperty("kestoShape", "RoundedFill");
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    frame->setMinimumSize(60, 30);
    const QList<QWidget*> widgets = {push, checked, combo, editable, spin, slider, scroll,
                                     check, radio, edit, glow, frame};
    // Three widgets per row: index 7 goes to row 2, column 1. The twelve fill rows 0 to 3, and the
    // tab widget takes row 4 across all three columns.
    for (int i = 0; i < widgets.size(); ++i) {
        layout->addWidget(widgets[i], i / 3, i % 3);
    }
    layout->addWidget(tabs, 4, 0, 1, 3);
    window.resize(420, 300);
    window.show();
    const QImage image = window.grab().toImage();
    saveForViewing(image, "gallery", 2);

    // The entries cover the different kinds of menu row: a shortcut, a check mark, a section
    // title, a submenu, a separator and a disabled item.
    QMenu menu;
    menu.addAction(QStringLiteral("Open preset"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    QAction* grain = menu.addAction(QStringLiteral("Grain"));
    grain->setCheckable(true);
    grain->setChecked(true);
    menu.addSection(QStringLiteral("Colour"));
    menu.addMenu(QStringLiteral("Presets"))->addAction(QStringLiteral("Soft"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Reset"))->setEnabled(false);
    // Makes the checked item the highlighted one, so the grab also runs the drawing of a selected
    // row.
    menu.setActiveAction(grain);
    const QImage menuImage = menu.grab().toImage();
    saveForViewing(menuImage, "menu", 2);
    // The only check in this test; the two images are for viewing.
    EXPECT_TRUE(capture.problems().isEmpty()) << capture.problems().join('\n').toStdString();
}

} // namespace
