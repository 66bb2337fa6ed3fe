// Complex controls of the installed KestoStyle, checked on the pixels they leave behind:
// real widgets grabbed offscreen where a widget draws the control, options built by hand
// where a case needs a state or input that a widget does not produce on its own.

#include "ComboLabelShots.h"
#include "KestoStyleTestSupport.h"

#include "gui/docking/DockTypes.h"
#include "gui/docking/MainWindowItem.h"
#include "style/StyleFactory.h"
#include "style/StylePaint.h"
#include "style/TextGlow.h"
#include "style/UiScale.h"
#include "style/kesto/KestoStyle.h"
#include "style/kesto/KestoStyleEnums.h"
#include "style/kesto/KestoStyleOptions.h"
#include "style/palette/ExtendedPalette.h"

#include <QComboBox>
#include <QCommonStyle>
#include <QDialog>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace Kesto::Style;

namespace {

using KestoComplex = KestoStyleFixture;

// Paints one complex control straight through the application's style, without a paint event, so
// the option reaches the style exactly as the caller built it, including states no widget would
// report. The style is looked up on each call, so a test that swaps the application style gets the
// new one here. The option travels as its base type, which lets a test hand a control an option of
// the wrong kind. The painter is ended before the image is handed out, so nobody holds an image
// that is still being painted on.
QImage drawComplex(QSize size, QStyle::ComplexControl control, const QStyleOptionComplex& option,
                   const QWidget* widget = nullptr)
{
    QImage image = blank(size);
    QPainter p(&image);
    QApplication::style()->drawComplexControl(control, &option, &p, widget);
    p.end();
    return image;
}

// Gives the form that QImage::pixel is compared with. The alpha is part of it, so an opaque
// expectation also fails on a pixel that was left transparent, even where the colour channels
// agree.
QRgb rgbOf(const QColor& color)
{
    return color.rgba();
}

// Reads the application's palette at the moment of the call, so a colour fetched before a style
// change is not the colour after it. The role comes first and the group second, the reverse of
// QPalette::color.
QColor paletteColor(QPalette::ColorRole role, QPalette::ColorGroup group = QPalette::Active)
{
    return QApplication::palette().color(group, role);
}

// Counts the pixels that satisfy the predicate. A null area stands for the whole image, so a
// caller that passes a computed rectangle must be sure it is not null. Another area is clipped to
// the image, and one lying wholly outside gives an empty intersection and a count of 0 rather than
// reads beyond the edge.
int countPixels(const QImage& image, const std::function<bool(QRgb)>& match,
                const QRect& area = QRect())
{
    const QRect r = area.isNull() ? image.rect() : area.intersected(image.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            n += match(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return n;
}

// A range slider of 200 x 24 with its handles at 40 and 140, each 12 wide and centred on
// its position, over a track inset by 6.
RangeSliderOption rangeSliderOption()
{
    // The handle rectangles are relative to the handle's position: -6 with a width of 12 gives
    // columns 34 to 45 for position 40 and 134 to 145 for position 140. The inset of 6 in a height
    // of 24 leaves the track rows 6 to 17. The range slider tests read pixels at these numbers, so
    // a change here moves their sample points too.
    auto option = optionOf<RangeSliderOption>(QRect(0, 0, 200, 24));
    option.trackInset = 6;
    option.firstPosition = 40;
    option.secondPosition = 140;
    option.firstHandle = QRect(-6, 0, 12, 24);
    option.secondHandle = QRect(-6, 0, 12, 24);
    return option;
}

// Widgets whose option set-up is protected in Qt.
struct SpinBoxProbe : QSpinBox
{
    using QSpinBox::initStyleOption;
};
// A horizontal bar of 200 x 15 over 0..100 with a page of 10.
struct ScrollBarProbe : QScrollBar
{
    // The pixel positions in the scroll bar tests hold for this size, range and page only. A
    // longer page or a shorter range would stretch the slider, and the samples near its left end
    // would read something else.
    ScrollBarProbe() : QScrollBar(Qt::Horizontal)
    {
        setFixedSize(200, 15);
        setRange(0, 100);
        setPageStep(10);
    }
    using QScrollBar::initStyleOption;
};
struct SliderProbe : QSlider
{
    using QSlider::QSlider;
    using QSlider::initStyleOption;
};
struct GroupBoxProbe : QGroupBox
{
    using QGroupBox::QGroupBox;
    using QGroupBox::initStyleOption;
};

// ---------------------------------------------------------------------------------------
// Spin box and combo box

TEST_F(KestoComplex, SpinBoxButtonAtALimitIsDisabled)
{
    // The up and down boxes are told apart by their fill at column 63. With a button width of
    // int(18 * 1) | 1 = 19, the buttons of an 80-pixel box cover columns 61 to 79 with the centre
    // at 70, so column 63 lies inside the box and left of the arrow, where the plain fill shows.
    const QColor shadow = paletteColor(QPalette::Shadow);
    SpinBoxProbe spin;
    spin.setFixedSize(80, 19);
    spin.setRange(0, 10);

    // At the maximum the up button has nowhere to step and takes the darker fill, while the down
    // button keeps the plain Shadow colour.
    spin.setValue(10);
    QImage image = grab(spin);
    EXPECT_EQ(image.pixel(63, 4), rgbOf(shadow.darker(120)));
    EXPECT_EQ(image.pixel(63, 13), rgbOf(shadow));
    // Both arrows in BrightText, the up one tip down from the centre.
    EXPECT_EQ(grey(image.pixel(70, 5)), 255);
    // Two rows from the tip the arrow is two pixels wide to each side: the up arrow goes from (70,
    // 5) to (68, 7), the down arrow from (70, 13) to (68, 11). Sampling tip and flank together
    // shows the direction as well as the colour.
    EXPECT_EQ(grey(image.pixel(68, 7)), 255);
    EXPECT_EQ(grey(image.pixel(70, 13)), 255);
    EXPECT_EQ(grey(image.pixel(68, 11)), 255);

    // At the minimum the two roles swap. Reading the same two pixels again shows that the darker
    // fill follows the limit and does not belong to one of the buttons.
    spin.setValue(0);
    image = grab(spin);
    EXPECT_EQ(image.pixel(63, 4), rgbOf(shadow));
    EXPECT_EQ(image.pixel(63, 13), rgbOf(shadow.darker(120)));
}

TEST_F(KestoComplex, SpinBoxHoverLightsOnlyAnEnabledActivePart)
{
    // The widget supplies the geometry and palette of the option. Its value of 10 has no say in
    // the cases, because each of them writes its own stepEnabled before drawing.
    SpinBoxProbe spin;
    spin.setFixedSize(80, 19);
    spin.setRange(0, 10);
    spin.setValue(10);
    QStyleOptionSpinBox option;
    spin.initStyleOption(&option);
    // KestoStyle's BrightText is white in every group; tell the groups apart.
    option.palette.setColor(QPalette::Disabled, QPalette::BrightText, QColor(0, 200, 0));
    // The colours are changed in the option's palette alone, so the application's palette stays as
    // it is. Green now means the Disabled group was read and blue the Active one.
    option.palette.setColor(QPalette::Active, QPalette::BrightText, QColor(0, 0, 200));
    const QColor shadow = option.palette.color(QPalette::Shadow);
    // Hover is on in every case and the up button is the active part. The down button must
    // therefore stay plain throughout, which shows that the highlight follows activeSubControls
    // and not the hover state alone.
    option.state |= QStyle::State_MouseOver;
    option.activeSubControls = QStyle::SC_SpinBoxUp;

    // One row per state of the up button. The down arrow has no column because its colour is the
    // same in each row.
    struct Case
    {
        const char* name;
        QAbstractSpinBox::StepEnabled steps;
        QStyle::State extra;
        QColor upFill;
        QColor upArrow;
        QColor downFill;
    };
    // The first row has hover and the active part set as well, yet expects the darker fill and the
    // Disabled arrow colour: being at the limit wins over hover. In the others fill and arrow
    // brighten together, by 110 under hover and by 130 when pressed, and pressed wins over hover
    // because both states are set there.
    const QColor active(0, 0, 200);
    const Case cases[] = {
        {"up at its limit", QAbstractSpinBox::StepDownEnabled, {}, shadow.darker(120),
         QColor(0, 200, 0), shadow},
        {"up enabled", QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled, {},
         shadow.lighter(110), active.lighter(110), shadow},
        {"up pressed", QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled,
         QStyle::State_Sunken, shadow.lighter(130), active.lighter(130), shadow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case keeps the or-ed state from carrying over; with a shared option the
        // Sunken flag would stay set for any row added after the pressed one.
        QStyleOptionSpinBox copy = option;
        copy.stepEnabled = c.steps;
        copy.state |= c.extra;
        const QImage image = drawComplex(QSize(80, 19), QStyle::CC_SpinBox, copy, &spin);
        EXPECT_EQ(image.pixel(63, 4), rgbOf(c.upFill));
        EXPECT_EQ(image.pixel(70, 5), rgbOf(c.upArrow));
        EXPECT_EQ(image.pixel(63, 13), rgbOf(c.downFill));
        // Stepping down is enabled in all three rows, so the down arrow keeps the Active colour
        // without any lightening.
        EXPECT_EQ(image.pixel(70, 13), rgbOf(active));
    }
}

TEST_F(KestoComplex, SpinBoxArrowsFollowTheScale)
{
    // At s = 2: the buttons are int(18 * 2) | 1 = 37 wide, 19 high for a 38-pixel box;
    // six lines each, the up tip 2 below and the down tip 1 above the centre.
    KestoStyleTestAccess::setStyleScale(2.0);
    auto option = optionOf<QStyleOptionSpinBox>(QRect(0, 0, 160, 38));
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QImage image = drawComplex(QSize(160, 38), QStyle::CC_SpinBox, option);
    // The right edge is 159 and the button 37 wide, so it starts at 160 - 37 = 123 and its centre
    // column is 141. The two halves cover rows 0 to 18 and 19 to 37, which puts their centres at
    // rows 9 and 28.
    const int cx = (123 + 159) / 2;
    const int upCentre = (0 + 18) / 2;
    const int downCentre = (19 + 37) / 2;
    // The up arrow's tip is on row 9 + 2 = 11, with row 10 still clear. It widens by one pixel a
    // side on each row, so its sixth and last line is row 16, reaching column 141 - 5 = 136, and
    // row 17 is clear again. These samples pin the tip, the slope and the number of lines at once.
    EXPECT_EQ(grey(image.pixel(cx, upCentre + 2)), 255);
    EXPECT_NE(grey(image.pixel(cx, upCentre + 1)), 255);
    EXPECT_EQ(grey(image.pixel(cx - 5, upCentre + 7)), 255);
    EXPECT_NE(grey(image.pixel(cx, upCentre + 8)), 255);
    // The down arrow mirrors that: the tip is on row 28 - 1 = 27 with row 28 clear below it, and
    // the widest of the six lines is row 22, reaching column 141 + 5 = 146.
    EXPECT_EQ(grey(image.pixel(cx, downCentre - 1)), 255);
    EXPECT_NE(grey(image.pixel(cx, downCentre)), 255);
    EXPECT_EQ(grey(image.pixel(cx + 5, downCentre - 6)), 255);
}

TEST_F(KestoComplex, ComboBoxArrowAndField)
{
    // At scale 1 the arrow has four lines, rows 8 to 11. Its tip is at centre row 9 + 2 = 11 in
    // column 110, and three rows higher it spans 110 - 3 to 110 + 3, the columns 107 to 113 that
    // the loop walks.
    QComboBox combo;
    combo.setFixedSize(120, 19);
    const QImage image = grab(combo);
    EXPECT_EQ(grey(image.pixel(110, 11)), 255);
    EXPECT_NE(grey(image.pixel(110, 12)), 255);
    for (int x = 107; x <= 113; ++x) {
        EXPECT_EQ(grey(image.pixel(x, 8)), 255) << x;
    }
    // Three samples outside the arrow: the button's fill, the light field in the middle and the
    // frame on the left edge. The fill and the frame share the grey of 125, so it is the field's
    // 246 between them that shows the parts are separate.
    EXPECT_EQ(grey(image.pixel(104, 4)), 125);
    EXPECT_EQ(grey(image.pixel(50, 9)), 246);
    EXPECT_EQ(grey(image.pixel(0, 9)), 125);

    // Hovering anywhere over the combo lights its button.
    auto option = optionOf<QStyleOptionComboBox>(QRect(0, 0, 120, 19),
                                                 QStyle::State_Enabled | QStyle::State_MouseOver);
    // The edit field is named as the active part on purpose. Where a spin box lights only the part
    // under the mouse, the combo's button must light up although the pointer is over the field.
    option.activeSubControls = QStyle::SC_ComboBoxEditField;
    const QImage hovered = drawComplex(QSize(120, 19), QStyle::CC_ComboBox, option);
    EXPECT_EQ(hovered.pixel(104, 4), rgbOf(paletteColor(QPalette::Shadow).lighter(110)));
}

TEST_F(KestoComplex, ComboBoxArrowAtScaleTwo)
{
    KestoStyleTestAccess::setStyleScale(2.0);
    // No widget is involved here: the option's rectangle and the scale alone decide the geometry,
    // which the style must therefore derive from the scale and not from a widget's size.
    const auto option = optionOf<QStyleOptionComboBox>(QRect(0, 0, 240, 38));
    const QImage image = drawComplex(QSize(240, 38), QStyle::CC_ComboBox, option);
    // Arrow part x 201..239: eight lines, the tip int(2 * 2) below the centre row 18.
    EXPECT_EQ(grey(image.pixel(220, 22)), 255);
    EXPECT_NE(grey(image.pixel(220, 23)), 255);
    // From the tip on row 22 the eighth line is seven rows up, on row 15, and seven pixels wide to
    // each side of column 220: 213 to 227. Column 212 just outside must be clear, so an arrow one
    // line taller fails too.
    EXPECT_EQ(grey(image.pixel(213, 15)), 255);
    EXPECT_EQ(grey(image.pixel(227, 15)), 255);
    EXPECT_NE(grey(image.pixel(212, 15)), 255);
}

// A combo at its size hint shows its whole label, clear of the arrow part, in every classic
// look, at every scale and with or without a frame: the arrow part and the frame grow with
// the scale, so room for them that does not grow leaves the label's last glyph cut. The arrow
// part is what changes in the empty combo when its button colours do.
TEST_F(KestoComplex, ComboLabelAtTheSizeHintEndsBeforeTheArrow)
{
    // Draws the box once more with the two button colours inverted, so that comparing it with the
    // normal picture reveals which pixels the arrow part owns. 255 is odd, so no channel equals
    // its own inverse (125 becomes 130), and each pixel painted plainly in these colours must
    // change. The original palette is put back before returning, so the caller's box is left as it
    // was.
    const auto withOtherButtonColours = [](QComboBox& box) {
        const QPalette kept = box.palette();
        QPalette recoloured = kept;
        for (const QPalette::ColorRole role : {QPalette::Shadow, QPalette::BrightText}) {
            const QColor colour = kept.color(role);
            recoloured.setColor(role, QColor(255 - colour.red(), 255 - colour.green(),
                                             255 - colour.blue()));
        }
        box.setPalette(recoloured);
        const QImage image = box.grab().toImage();
        box.setPalette(kept);
        return image;
    };
    for (const char* name : {"KestoStyle", "MidStyle", "DarkStyle"}) {
        // The style is installed for one round of the outer loop and released at its end, so each
        // name is tested at all scales before the next one takes over.
        const ScopedStyle style(name);
        for (const double scale : {1.0, 1.5, 2.0, 3.0}) {
            KestoStyleTestAccess::setStyleScale(scale);
            // The font follows the scale only when it is applied again, and that has to happen
            // after the scale is set and before the combo is made: the size hint is measured with
            // the font in force at that time.
            applyFontSizeScaled(qApp);
            for (const bool frame : {true, false}) {
                // Last glyphs whose ink reaches the end of their advance, or nearly.
                for (const char* text : {"MW", "Glow", "Sharpen W"}) {
                    const std::string row = std::string(name) + " at scale "
                                          + QString::number(scale).toStdString()
                                          + (frame ? ", framed, " : ", frameless, ") + text;
                    SCOPED_TRACE(row);
                    const ComboLabelShots shots =
                        comboLabelShots(QString::fromLatin1(text), withOtherButtonColours, frame);
                    // The picture is saved before the expectations run, so a case that fails
                    // leaves its picture too. An unset or empty variable means nothing is written.
                    const QByteArray folder = qgetenv("VYRO_STYLE_GRABS");
                    if (!folder.isEmpty()) {
                        QDir().mkpath(QString::fromLocal8Bit(folder));
                        // Turns the trace text into a file name, for example
                        // "combo-KestoStyle-at-scale-1.5-framed-MW.png". The comma with its space
                        // must go first: once the spaces are hyphens the pair no longer occurs,
                        // and the commas would stay in the name.
                        const QString file = QString::fromStdString("combo " + row)
                                                 .replace(QLatin1String(", "), QLatin1String("-"))
                                                 .replace(QLatin1Char(' '), QLatin1Char('-'));
                        shots.labelled.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + file
                                            + QStringLiteral(".png"));
                    }
                    expectWholeLabelBeforeTheArrow(shots);
                }
            }
        }
    }
    // The loops end at scale 3, and the font is set on the whole application, so both are put back
    // by hand, again with the scale first and the font after it.
    KestoStyleTestAccess::setStyleScale(1.0);
    applyFontSizeScaled(qApp);
}

// ---------------------------------------------------------------------------------------
// Scroll bar

TEST_F(KestoComplex, ScrollBarParts)
{
    // With the value at 0 the slider stands next to the left button, which makes the samples
    // predictable. The left arrow has its tip at column 5 and reaches three rows up by column 8;
    // column 9 is already past it and shows the button's fill.
    ScrollBarProbe bar;
    bar.setValue(0);
    QImage image = grab(bar);
    EXPECT_EQ(grey(image.pixel(5, 7)), 100);
    EXPECT_EQ(grey(image.pixel(8, 4)), 100);
    EXPECT_EQ(grey(image.pixel(9, 7)), 230);
    EXPECT_EQ(grey(image.pixel(0, 7)), 125);
    EXPECT_EQ(grey(image.pixel(15, 7)), 100);
    EXPECT_EQ(grey(image.pixel(20, 7)), 185);
    // The grip marks on the slider: three darker columns, two pixels apart, with column 20 before
    // them showing the slider's own fill.
    for (int x : {22, 24, 26}) {
        EXPECT_EQ(grey(image.pixel(x, 7)), 125) << x;
    }

    // An empty range: every part disabled and no slider.
    bar.setRange(0, 0);
    image = grab(bar);
    // The slider is recognised by its grey of 185, so this count relies on no other part of the
    // bar using that value. The frame on the left edge must still be there, which tells an empty
    // range apart from a bar that was not drawn.
    EXPECT_EQ(countPixels(image, [](QRgb px) { return grey(px) == 185; }), 0);
    EXPECT_EQ(grey(image.pixel(0, 7)), 125);
}

TEST_F(KestoComplex, ScrollBarShowsHoverOnlyOnTheActivePart)
{
    ScrollBarProbe bar;
    QStyleOptionSlider option;
    bar.initStyleOption(&option);
    // In Qt it is the scroll bar's paint event and not initStyleOption that chooses the parts to
    // draw, so the test has to ask for them itself.
    option.subControls = QStyle::SC_All;
    option.state |= QStyle::State_MouseOver;
    option.activeSubControls = QStyle::SC_ScrollBarAddLine;
    const QImage image = drawComplex(QSize(200, 15), QStyle::CC_ScrollBar, option, &bar);

    const QColor arrow = kesto()->extendedPalette()->color(SliderArrow, QColor());
    // An invalid colour would still convert to a black pixel value and make the comparisons below
    // meaningless, so the test stops here if the style has no such colour.
    ASSERT_TRUE(arrow.isValid());
    // The add-line arrow (tip at 194) is lit; the sub-line arrow and the slider are not.
    EXPECT_EQ(image.pixel(194, 7), rgbOf(arrow.lighter(110)));
    // The right arrow mirrors the left one across the 200-pixel bar: 199 - 5 = 194 for the tip and
    // 199 - 8 = 191 for the end of its arm.
    EXPECT_EQ(image.pixel(191, 4), rgbOf(arrow.lighter(110)));
    EXPECT_EQ(image.pixel(5, 7), rgbOf(arrow));
    EXPECT_EQ(grey(image.pixel(20, 7)), 185);
}

// ---------------------------------------------------------------------------------------
// Slider

struct TickProbe
{
    // The measurements needed to locate a tick from outside the style: the groove's rectangle, the
    // number of pixels the handle can travel, and the handle's length. The middle of the handle
    // for a value is the position within the travel, plus half the length, plus the groove's left
    // edge.
    QRect groove;
    int available;
    int length;
};

// Asks the style in force now, at the scale in force now, and passes no widget. The result matches
// a picture only if that was drawn under the same style and scale, so call it beside the drawing
// and not before a change of either.
TickProbe tickGeometry(const QStyleOptionSlider& option)
{
    QStyle* style = QApplication::style();
    return {style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, nullptr),
            style->pixelMetric(QStyle::PM_SliderSpaceAvailable, &option),
            style->pixelMetric(QStyle::PM_SliderLength, &option)};
}

// Uses a temporary slider only to have Qt fill in the option. The tick position is set before the
// size hint is taken, because the room for the ticks is part of the hint; the other way round the
// rows beyond the groove could fall outside the picture. The parts to draw are then named
// explicitly, tick marks included.
QStyleOptionSlider tickedSlider(int minimum, int maximum, int interval = 5)
{
    SliderProbe slider(Qt::Horizontal);
    slider.setTickPosition(QSlider::TicksBothSides);
    slider.setRange(minimum, maximum);
    slider.setTickInterval(interval);
    slider.setFixedSize(200, slider.sizeHint().height());
    QStyleOptionSlider option;
    slider.initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle | QStyle::SC_SliderTickmarks;
    return option;
}

TEST_F(KestoComplex, SliderTicksGrowTowardsTheMaximum)
{
    const QStyleOptionSlider option = tickedSlider(0, 10);
    // The rows below are written out for an offset of 12, so any other metric stops the test here
    // instead of failing it on many pixels.
    ASSERT_EQ(QApplication::style()->pixelMetric(QStyle::PM_SliderTickmarkOffset, &option), 12);
    const TickProbe g = tickGeometry(option);
    const QImage image = drawComplex(option.rect.size(), QStyle::CC_Slider, option);
    // Computes the column of a tick from the handle's travel, so the expected places follow the
    // style's metrics instead of being fixed numbers.
    const auto at = [&](int value) {
        return QStyle::sliderPositionFromValue(0, 10, value, g.available) + g.length / 2
             + g.groove.left();
    };
    const int tick = 136;

    // The longest tick covers ten rows on each side, from 12 down to 3 away from the groove. Two
    // rows between tick and groove stay free, which the check two rows above the groove confirms.
    const int maxX = at(10);
    for (int y = g.groove.top() - 12; y <= g.groove.top() - 3; ++y) {
        EXPECT_EQ(grey(image.pixel(maxX, y)), tick) << "above, y " << y;
    }
    for (int y = g.groove.bottom() + 3; y <= g.groove.bottom() + 12; ++y) {
        EXPECT_EQ(grey(image.pixel(maxX, y)), tick) << "below, y " << y;
    }
    // With a groove starting at row 12 the pixel beyond the tick would be row -1, so it is read
    // only where such a row exists.
    if (g.groove.top() >= 13) {
        EXPECT_NE(grey(image.pixel(maxX, g.groove.top() - 13)), tick);
    }
    EXPECT_NE(grey(image.pixel(maxX, g.groove.top() - 2)), tick);

    // At the minimum only the single end pixel next to the groove.
    const int minX = at(0);
    // The shortest tick is one pixel, nine fewer than the longest. It sits on the line nearest the
    // groove, so ticks shrink from their outer end and that line holds a pixel of each of them.
    EXPECT_EQ(grey(image.pixel(minX, g.groove.top() - 3)), tick);
    EXPECT_NE(grey(image.pixel(minX, g.groove.top() - 4)), tick);
    EXPECT_EQ(grey(image.pixel(minX, g.groove.bottom() + 3)), tick);
    EXPECT_NE(grey(image.pixel(minX, g.groove.bottom() + 4)), tick);

    // Halfway: int(4.5) = 4 pixels short, the end pixel half in the background.
    const int midX = at(5);
    // Half of the nine pixels is 4.5: four are left off entirely, which puts the outer end 12 - 4
    // = 8 rows above the groove, and the remaining half shows as an even mix of the window and
    // tick colours on that row. The row beyond it must be untouched.
    const int end = g.groove.top() - 12 + 4;
    EXPECT_EQ(grey(image.pixel(midX, end + 1)), tick);
    EXPECT_EQ(image.pixel(midX, end),
              rgbOf(mixColors(paletteColor(QPalette::Window), QColor(tick, tick, tick), 50)));
    EXPECT_EQ(qAlpha(image.pixel(midX, end - 1)), 0);
}

TEST_F(KestoComplex, SliderWithoutARangeDrawsGrooveAndHandleOnly)
{
    // Minimum and maximum are equal, so there is no span to divide by and no distance to step
    // over. No pixel of the tick colour may appear, while the groove's border and some painted
    // pixels show that the rest was still drawn.
    QStyleOptionSlider option = tickedSlider(7, 7);
    const QImage image = drawComplex(option.rect.size(), QStyle::CC_Slider, option);
    EXPECT_EQ(countPixels(image, [](QRgb px) { return grey(px) == 136; }), 0);
    const TickProbe g = tickGeometry(option);
    EXPECT_EQ(grey(image.pixel(g.groove.right() - 2, g.groove.top())), 125);
    EXPECT_GT(countPixels(image, [](QRgb px) { return qAlpha(px) != 0; }), 0);
}

TEST_F(KestoComplex, SliderTicksSurviveHugeAndOddRanges)
{
    // Inputs that would trip a plain int loop. INT_MIN..INT_MAX spans 2^32 - 1, which does not fit
    // an int. From INT_MAX - 5 by 2 the marks are INT_MAX - 5, - 3 and - 1, and the next addition
    // would pass INT_MAX. Steps of zero or below would never reach the end.
    struct Case
    {
        const char* name;
        int minimum;
        int maximum;
        int interval;
        int singleStep;
        int pageStep;
    };
    const Case cases[] = {
        {"0..INT_MAX by 1", 0, INT_MAX, 1, 1, 10},
        {"INT_MIN..INT_MAX by 1", INT_MIN, INT_MAX, 1, 1, 10},
        {"interval 0, page step 0", 0, 1000, 0, 1, 0},
        {"negative interval", -50, 50, -3, 1, 5},
        {"single step beyond the range", 0, 10, 0, 1000, 1},
        {"range ending at INT_MAX", INT_MAX - 5, INT_MAX, 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The geometry comes from an ordinary slider, and the unusual numbers are then written
        // into the option directly, so they reach the style as they stand without a widget
        // adjusting them first.
        QStyleOptionSlider option = tickedSlider(0, 10);
        option.minimum = c.minimum;
        option.maximum = c.maximum;
        option.tickInterval = c.interval;
        option.singleStep = c.singleStep;
        option.pageStep = c.pageStep;
        option.sliderPosition = option.sliderValue = c.maximum;
        const QImage image = drawComplex(option.rect.size(), QStyle::CC_Slider, option);
        // Ticks at both ends, none on top of each other beyond one per pixel.
        const TickProbe g = tickGeometry(option);
        // The line three rows above the groove is the one each tick reaches whatever its length,
        // so counting there misses none.
        const int row = g.groove.top() - 3;
        const int ticks = countPixels(image, [](QRgb px) { return grey(px) == 136; },
                                      QRect(0, row, image.width(), 1));
        EXPECT_GE(ticks, 2);
        // A travel of n pixels has n + 1 positions, 0 to n, so that is the most columns ticks can
        // fill. Billions of steps must therefore be thinned out to pixels, and the test must also
        // finish in reasonable time.
        EXPECT_LE(ticks, g.available + 1);
    }
}

// A slider of the given orientation whose handle can travel `available` pixels, ticked on both
// sides, with Qt's default steps and no tick interval of its own.
QStyleOptionSlider slidingOver(Qt::Orientation orientation, int minimum, int maximum,
                               int available)
{
    // Sets the slider's length to the handle's length plus the wanted travel. That the style
    // really reports this travel is an assumption, which the sweeping tests check with their own
    // assertion on tickGeometry. The size across the slider comes from the hint, taken once the
    // ticks are on so that it has room for them.
    SliderProbe slider(orientation);
    slider.setRange(minimum, maximum);
    slider.setTickPosition(QSlider::TicksBothSides);
    slider.setTickInterval(0);
    const int length = QApplication::style()->pixelMetric(QStyle::PM_SliderLength) + available;
    const QSize hint = slider.sizeHint();
    slider.setFixedSize(orientation == Qt::Horizontal ? QSize(length, hint.height())
                                                      : QSize(hint.width(), length));
    QStyleOptionSlider option;
    slider.initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle
                       | QStyle::SC_SliderTickmarks;
    return option;
}

// Where the tick marks stand along the slider, read on the line next to the groove on the
// near side, where every tick, the shortest included, leaves a pixel.
std::vector<int> tickPositions(const QImage& image, const QStyleOptionSlider& option)
{
    // Returns pixel places in rising order, not values: on a slider whose maximum is at the top
    // the first entry belongs to the largest value. Ticks that share a pixel give a single entry.
    // The line read lies int(3 * scale) before the groove, 3 at scale 1 and 6 at scale 2, so the
    // scale must be the one the image was drawn at.
    const TickProbe g = tickGeometry(option);
    const int gap = int(3 * kesto()->scale());
    const bool horizontal = option.orientation == Qt::Horizontal;
    std::vector<int> positions;
    const int along = horizontal ? image.width() : image.height();
    for (int l = 0; l < along; ++l) {
        const QRgb px = horizontal ? image.pixel(l, g.groove.top() - gap)
                                   : image.pixel(g.groove.left() - gap, l);
        if (grey(px) == 136) {
            positions.push_back(l);
        }
    }
    return positions;
}

// Counts the pixels that carry a tick, which equals the number of ticks as long as no two of them
// share a pixel.
int ticksAlong(const QImage& image, const QStyleOptionSlider& option)
{
    return int(tickPositions(image, option).size());
}

// Without an interval of its own a slider marks every single step when one step moves the
// handle more than 2 whole pixels, as the handle's positions are rounded, and every page step
// otherwise: 2.4 pixels a step puts most ticks 2 pixels apart, a solid wedge.
TEST_F(KestoComplex, SliderTicksWithoutAnIntervalFollowTheWholePixelStep)
{
    struct Range
    {
        int minimum;
        int maximum;
    };
    // The handle's positions start from the minimum, wherever the range lies.
    const Range ranges[] = {{0, 100}, {-50, 50}, {1000, 1100}, {0, 120}, {0, 50}};
    for (const double scale : {1.0, 2.0}) {
        KestoStyleTestAccess::setStyleScale(scale);
        for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
            for (const Range& range : ranges) {
                // The sweep crosses the switch for the ranges of 100, at 250 pixels, and for
                // 0..120, at 300. 0..50 moves at least 150 / 50 = 3 pixels a step and so stays
                // with single steps throughout.
                for (int available = 150; available <= 350; ++available) {
                    SCOPED_TRACE(
                        testing::Message()
                        << "scale " << scale
                        << (orientation == Qt::Horizontal ? ", horizontal, " : ", vertical, ")
                        << range.minimum << ".." << range.maximum << " over " << available
                        << " px");
                    QStyleOptionSlider option
                        = slidingOver(orientation, range.minimum, range.maximum, available);
                    ASSERT_EQ(tickGeometry(option).available, available);
                    // The move is the difference between two rounded positions, the way the handle
                    // itself moves. For 0..100 over 249 pixels a step of 2.49 gives 2 and leads to
                    // the page step; over 250 pixels 2.5 rounds up to 3 and leads to the single
                    // step.
                    const int move = QStyle::sliderPositionFromValue(
                                         option.minimum, option.maximum,
                                         option.minimum + option.singleStep, available)
                                   - QStyle::sliderPositionFromValue(option.minimum, option.maximum,
                                                                     option.minimum, available);
                    const QSize size = option.rect.size();
                    // Draws the same option twice, once with no interval and once with the
                    // interval expected to stand in for it, and compares whole pictures. No tick
                    // position has to be computed here, so the rule is tested apart from the
                    // geometry.
                    const QImage unset = drawComplex(size, QStyle::CC_Slider, option);
                    option.tickInterval = move > 2 ? option.singleStep : option.pageStep;
                    // This is an assertion and not an expectation because 4020 pairs are compared:
                    // 2 scales, 2 orientations, 5 ranges and 201 lengths. The first difference
                    // ends the test with its trace instead of repeating the report for its
                    // neighbours.
                    ASSERT_TRUE(unset == drawComplex(size, QStyle::CC_Slider, option))
                        << "interval " << option.tickInterval << " for a step of " << move
                        << " px";
                }
            }
        }
    }
}

// Where the rounding flips: 0..100 by 1 over 249 pixels rounds a step to 2 pixels and over 250
// to 3; 201 pixels, 2.01 a step, is a page-step slider too. 0..120 flips between 299 and 300.
TEST_F(KestoComplex, SliderTicksWithoutAnIntervalFlipWhereTheStepRoundsToThree)
{
    // Gives the number of ticks outright, so a wrong rule cannot hide behind a second drawing made
    // by the same code. A range of 100 has 100 / 10 + 1 = 11 page marks or 101 single ones, and a
    // range of 120 has 13 or 121.
    struct Case
    {
        int minimum;
        int maximum;
        int available;
        int ticks;
    };
    const Case cases[] = {
        {0, 100, 150, 11},     {0, 100, 201, 11},      {0, 100, 249, 11}, {0, 100, 250, 101},
        {0, 100, 350, 101},    {-50, 50, 201, 11},     {-50, 50, 250, 101},
        {1000, 1100, 249, 11}, {1000, 1100, 250, 101}, {0, 120, 299, 13}, {0, 120, 300, 121}};
    for (const double scale : {1.0, 2.0}) {
        KestoStyleTestAccess::setStyleScale(scale);
        for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message()
                             << "scale " << scale
                             << (orientation == Qt::Horizontal ? ", horizontal, " : ", vertical, ")
                             << c.minimum << ".." << c.maximum << " over " << c.available
                             << " px");
                const QStyleOptionSlider option
                    = slidingOver(orientation, c.minimum, c.maximum, c.available);
                // The counts in the table assume Qt's default steps of 1 and 10, so these are
                // confirmed before anything is counted.
                ASSERT_EQ(option.singleStep, 1);
                ASSERT_EQ(option.pageStep, 10);
                const QImage image = drawComplex(option.rect.size(), QStyle::CC_Slider, option);
                // The densest rows have 2.5 pixels or more to a tick, so neighbours stand at least
                // 2 pixels apart and the number of pixels is the number of ticks.
                EXPECT_EQ(ticksAlong(image, option), c.ticks);
            }
        }
    }
}

// A single step as long as the range or longer takes the handle from one end to the other, a
// move of the whole travel: more than 2 pixels marks the ends alone, as the step does; a travel
// of exactly 2 pixels is no more than 2, so the page step marks it. The step is measured to the
// value one step above the minimum held at the maximum, wherever the range lies, and that value
// can lie past INT_MAX. The page step of 1 would mark more than the ends on every row.
TEST_F(KestoComplex, SliderTicksWithoutAnIntervalMarkTheEndsForAStepOverTheWholeRange)
{
    struct Range
    {
        int minimum;
        int maximum;
    };
    // The ranges of INT_MIN..-1 and -1..INT_MAX - 1 are the widest whose span still fits an int:
    // both span exactly INT_MAX. INT_MAX - 100..INT_MAX has a small span but no room above its
    // maximum, so any longer step leads past INT_MAX.
    const Range ranges[]
        = {{0, 10},      {0, 100},      {-100, -20},       {-50, 50},
           {1000, 1100}, {INT_MIN, -1}, {-1, INT_MAX - 1}, {INT_MAX - 100, INT_MAX}};
    for (const double scale : {1.0, 2.0}) {
        KestoStyleTestAccess::setStyleScale(scale);
        for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
            const bool horizontal = orientation == Qt::Horizontal;
            for (const Range& range : ranges) {
                // Computed in 64 bits, as are the steps, because the step of span + 1 already
                // overflows an int when the span is INT_MAX.
                const std::int64_t span = std::int64_t(range.maximum) - range.minimum;
                std::vector<std::int64_t> steps{span, span + 1, span * 3, INT_MAX};
                steps.erase(std::remove_if(steps.begin(), steps.end(),
                                           [](std::int64_t s) { return s > INT_MAX; }),
                            steps.end());
                // Dropping the steps that do not fit comes first, since std::unique only removes
                // neighbours. For a span of INT_MAX the list starts as INT_MAX, two larger values
                // and INT_MAX; once the middle two are gone the equal ones stand side by side and
                // are merged into one.
                steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
                for (const std::int64_t step : steps) {
                    // The travels of 2 and 3 pixels lie on either side of the rule's limit, and
                    // 200 stands for an ordinary slider.
                    for (const int available : {2, 3, 200}) {
                        SCOPED_TRACE(testing::Message()
                                     << "scale " << scale
                                     << (horizontal ? ", horizontal, " : ", vertical, ")
                                     << range.minimum << ".." << range.maximum << " by " << step
                                     << " over " << available << " px");
                        QStyleOptionSlider option
                            = slidingOver(orientation, range.minimum, range.maximum, available);
                        ASSERT_EQ(tickGeometry(option).available, available);
                        // The cast cannot lose anything, as longer steps were dropped above. The
                        // step is written into the option, so no slider gets the chance to limit
                        // it to its range.
                        option.singleStep = int(step);
                        option.pageStep = 1;
                        const QSize size = option.rect.size();
                        const QImage image = drawComplex(size, QStyle::CC_Slider, option);
                        const std::vector<int> ticks = tickPositions(image, option);

                        if (available > 2) {
                            // The handle's middle at either end.
                            std::vector<int> ends;
                            // The two ends are taken from the handle rectangle that the style
                            // itself gives for the minimum and the maximum, not from a formula
                            // repeated here. They are sorted afterwards because the minimum may be
                            // at the far end, and the ticks come in pixel order.
                            for (const int value : {range.minimum, range.maximum}) {
                                QStyleOptionSlider at = option;
                                at.sliderPosition = at.sliderValue = value;
                                const QRect h = QApplication::style()->subControlRect(
                                    QStyle::CC_Slider, &at, QStyle::SC_SliderHandle, nullptr);
                                ends.push_back(horizontal ? h.left() + h.width() / 2
                                                          : h.top() + h.height() / 2);
                            }
                            std::sort(ends.begin(), ends.end());
                            EXPECT_EQ(ticks, ends);
                        } else {
                            // Ticks a pixel apart over the three positions.
                            EXPECT_EQ(ticks.size(), 3u);
                        }
                        // The second drawing with the interval spelled out checks the rest of the
                        // picture as well: the ticks' lengths and not just their places.
                        option.tickInterval = available > 2 ? option.singleStep : option.pageStep;
                        EXPECT_TRUE(image == drawComplex(size, QStyle::CC_Slider, option))
                            << "not the ticks of an interval of " << option.tickInterval;
                    }
                }
            }
        }
    }
}

// Each tick marks where the handle's middle stands at one of the marked values, along either
// orientation and at either scale, whichever end the handle's travel starts from.
TEST_F(KestoComplex, SliderTicksStandUnderTheHandlesMiddle)
{
    for (const double scale : {1.0, 2.0}) {
        KestoStyleTestAccess::setStyleScale(scale);
        for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
            const bool horizontal = orientation == Qt::Horizontal;
            SCOPED_TRACE(testing::Message() << "scale " << scale
                                            << (horizontal ? ", horizontal" : ", vertical"));
            // 0..10 over 200 pixels with an interval of 2 gives six ticks, 40 pixels apart, so
            // each stands clear of its neighbours and can be compared one to one.
            QStyleOptionSlider option = slidingOver(orientation, 0, 10, 200);
            option.tickInterval = 2;
            std::vector<int> middles;
            for (int value = 0; value <= 10; value += 2) {
                // The handle is moved to each marked value and its rectangle read back from the
                // style. The option keeps the last value, 10, for the drawing below.
                option.sliderPosition = option.sliderValue = value;
                const QRect h = QApplication::style()->subControlRect(
                    QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, nullptr);
                middles.push_back(horizontal ? h.left() + h.width() / 2 : h.top() + h.height() / 2);
            }
            // Sorting removes the difference between travel that starts at the near end and travel
            // that starts at the far end; tickPositions returns its places in pixel order as well.
            std::sort(middles.begin(), middles.end());
            const QImage image = drawComplex(option.rect.size(), QStyle::CC_Slider, option);
            EXPECT_EQ(tickPositions(image, option), middles);
        }
    }
}

// Counts of inked pixels across a slider: before the band that its groove and handle cover
// (above or left of it), and after it.
struct TickInk
{
    int before = 0;
    int after = 0;
};

// The band is read from the same slider drawn without its tick marks.
TickInk inkBeyondTheBand(const QImage& ticked, const QImage& bare, Qt::Orientation orientation)
{
    // Works in two directions that do not depend on the orientation: "a" runs across the slider
    // and "l" along it, so for a horizontal slider they are row and column. Both images must have
    // the same size, since the bounds come from the bare one alone.
    const bool horizontal = orientation == Qt::Horizontal;
    const int across = horizontal ? bare.height() : bare.width();
    const int along = horizontal ? bare.width() : bare.height();
    const auto inked = [&](const QImage& image, int a, int l) {
        return qAlpha(horizontal ? image.pixel(l, a) : image.pixel(a, l)) != 0;
    };
    // The bounds start out reversed so that the first inked line sets both. If the bare picture
    // were empty they would stay that way, no line would count as the band, and all ink would be
    // reported as before it.
    int first = across;
    int last = -1;
    for (int a = 0; a < across; ++a) {
        for (int l = 0; l < along; ++l) {
            if (inked(bare, a, l)) {
                first = std::min(first, a);
                last = std::max(last, a);
            }
        }
    }
    TickInk ink;
    for (int a = 0; a < across; ++a) {
        // Whatever lies within the band is left out, ink of ticks included, so only marks that
        // reach beyond the groove and handle are counted.
        if (a >= first && a <= last) {
            continue;
        }
        for (int l = 0; l < along; ++l) {
            if (inked(ticked, a, l)) {
                ++(a < first ? ink.before : ink.after);
            }
        }
    }
    return ink;
}

// A slider at its size hint shows its ticks inside itself on each side asked for, and nothing
// beyond its groove and handle on the other side. Fusion draws the same table as a yardstick.
TEST_F(KestoComplex, SliderTicksShowOnTheSidesAskedFor)
{
    struct Side
    {
        const char* name;
        QSlider::TickPosition position;
        bool before;
        bool after;
    };
    const Side sides[] = {{"above", QSlider::TicksAbove, true, false},
                          {"below", QSlider::TicksBelow, false, true},
                          {"both", QSlider::TicksBothSides, true, true}};
    for (const char* name : {"KestoStyle", "MidStyle", "DarkStyle", "Fusion"}) {
        // Fusion is not one of ours: the factory answers its name with KestoStyle, and Fusion
        // is set over that, which comes back at the end of the row like the others.
        const ScopedStyle style(name);
        if (qstrcmp(name, "Fusion") == 0) {
            QStyle* fusion = QStyleFactory::create(QString::fromLatin1(name));
            ASSERT_NE(fusion, nullptr);
            // setStyle takes ownership of the new style object, so it is not deleted here. Its
            // palette is set separately so that Fusion is drawn with its own colours and not with
            // those of the style before it.
            QApplication::setStyle(fusion);
            QApplication::setPalette(fusion->standardPalette());
        }
        for (const double scale : {1.0, 2.0}) {
            KestoStyleTestAccess::setStyleScale(scale);
            for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
                for (const Side& side : sides) {
                    const bool horizontal = orientation == Qt::Horizontal;
                    SCOPED_TRACE(std::string(name) + " at scale " + std::to_string(int(scale))
                                 + (horizontal ? ", horizontal, " : ", vertical, ") + side.name);
                    SliderProbe slider(orientation);
                    slider.setRange(0, 10);
                    slider.setTickInterval(1);
                    slider.setValue(5);
                    slider.setTickPosition(side.position);
                    // Polishing first lets the style prepare the widget before the size hint is
                    // asked for. The slider then gets exactly that size: the point is whether the
                    // hint has enough room for the ticks.
                    slider.ensurePolished();
                    slider.resize(slider.sizeHint());
                    QStyleOptionSlider option;
                    slider.initStyleOption(&option);
                    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle
                                       | QStyle::SC_SliderTickmarks;
                    const QImage ticked =
                        drawComplex(slider.size(), QStyle::CC_Slider, option, &slider);
                    // Only the tick mark part is removed; the tick position in the option stays.
                    // The groove and handle therefore stand in the same place in both pictures,
                    // which makes the bare one a valid measure of the band.
                    option.subControls &= ~QStyle::SC_SliderTickmarks;
                    const QImage bare =
                        drawComplex(slider.size(), QStyle::CC_Slider, option, &slider);

                    const TickInk ink = inkBeyondTheBand(ticked, bare, orientation);
                    // Compares two truth values, so a row fails both when ticks that were asked
                    // for are absent and when ink appears on the side that should be empty.
                    EXPECT_EQ(ink.before > 0, side.before) << ink.before << " pixels before";
                    EXPECT_EQ(ink.after > 0, side.after) << ink.after << " pixels after";
                }
            }
        }
    }
}

TEST_F(KestoComplex, SliderGrooveBrushAndHandle)
{
    SliderProbe slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setValue(50);
    slider.setFixedSize(200, slider.sizeHint().height());
    // initStyleOption fills the part this option shares with QStyleOptionSlider. The groove brush
    // is not something a QSlider knows of, so each case sets it by hand.
    ExtendedSliderOption option;
    slider.initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    const TickProbe g = tickGeometry(option);
    const QRect h = QApplication::style()->subControlRect(QStyle::CC_Slider, &option,
                                                          QStyle::SC_SliderHandle, &slider);
    // Five pixels in from the groove's left end, on its middle row. The value of 50 in 0..100
    // keeps the handle halfway along and away from this sample.
    const QPoint inGroove(g.groove.left() + 5, (g.groove.top() + g.groove.bottom()) / 2);

    struct Case
    {
        const char* name;
        QBrush brush;
        QColor groove;
    };
    const QColor button = paletteColor(QPalette::Button);
    // The second row is a solid brush whose colour has an alpha of 0. It must count as no brush
    // and leave the groove in the Button colour, so testing the brush's style alone would not be
    // enough.
    const Case cases[] = {
        {"no brush", QBrush(), button},
        {"solid transparent", QBrush(QColor(255, 0, 0, 0)), button},
        {"own colour", QBrush(QColor(200, 40, 40)), QColor(200, 40, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        option.grooveBrush = c.brush;
        const QImage image = drawComplex(option.rect.size(), QStyle::CC_Slider, option, &slider);
        EXPECT_EQ(image.pixel(inGroove), rgbOf(c.groove));
    }

    // A disabled handle's frame fades towards the window colour.
    option.grooveBrush = QBrush();
    // Only the Enabled flag is cleared; the palette and geometry stay as before, so a difference
    // in the handle comes from the state.
    option.state &= ~QStyle::State_Enabled;
    const QImage disabled = drawComplex(option.rect.size(), QStyle::CC_Slider, option, &slider);
    const QColor frame = kesto()->extendedPalette()->color(SliderFrame, QColor());
    const int d = 1;
    // Column h.left() carries the frame, read a few rows down to stay off the corner; three
    // columns further in lies the fill. When disabled the fill is Button lightened by 105, against
    // 120 for an enabled handle.
    EXPECT_EQ(disabled.pixel(h.left(), h.top() + d + 3),
              rgbOf(mixColors(frame, paletteColor(QPalette::Window), 75)));
    EXPECT_EQ(disabled.pixel(h.left() + 3, h.top() + d + 3),
              rgbOf(option.palette.color(QPalette::Button).lighter(105)));
}

// The boxes of the button parts, the groove, the handle and the range-slider track are drawn
// with drawRect one pixel smaller than their part, so a one-pixel frame covers the part's
// border pixels: the last column and row carry the frame and the ones inside them the fill.
TEST_F(KestoComplex, PartBoxesFrameTheirWholeRectangle)
{
    QStyle* style = QApplication::style();
    // Frame and fill colours that tell apart what the style's palette paints alike.
    QPalette palette = QApplication::palette();
    // One pure colour per role, so that a pixel off by one shows as a different role. The palette
    // goes into the options; the application keeps its own.
    palette.setColor(QPalette::Midlight, QColor(200, 0, 0));
    palette.setColor(QPalette::Shadow, QColor(0, 0, 200));
    palette.setColor(QPalette::Button, QColor(0, 120, 0));
    const QRgb midlight = qRgb(200, 0, 0);
    const QRgb shadow = qRgb(0, 0, 200);
    const QRgb button = qRgb(0, 120, 0);
    struct Pixel
    {
        QPoint at;
        QRgb expected;
    };
    // Each picture is drawn while its case is being built, so the options may differ in type and
    // the loop at the end only compares pixels.
    struct Case
    {
        const char* name;
        QImage image;
        std::vector<Pixel> pixels;
    };
    std::vector<Case> cases;

    auto combo = optionOf<QStyleOptionComboBox>(QRect(0, 0, 120, 19));
    combo.palette = palette;
    const QRect a = style->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow);
    // For each side a pair of neighbours is read: the pixel on the rectangle's last column or row
    // must be the frame, and the one just inside it the fill. A box one pixel too small or too
    // large breaks one of the two.
    cases.push_back({"combo arrow box", drawComplex(QSize(120, 19), QStyle::CC_ComboBox, combo),
                     {{{a.right() - 1, a.top() + 3}, shadow},
                      {{a.left() + 2, a.bottom() - 1}, shadow},
                      {{a.right(), a.top() + 3}, midlight},
                      {{a.left() + 2, a.bottom()}, midlight}}});

    auto spin = optionOf<QStyleOptionSpinBox>(QRect(0, 0, 80, 19));
    spin.palette = palette;
    spin.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
    spin.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect u = style->subControlRect(QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxUp);
    const QRect d = style->subControlRect(QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxDown);
    cases.push_back({"spin boxes", drawComplex(QSize(80, 19), QStyle::CC_SpinBox, spin),
                     {{{u.right() - 1, u.top() + 2}, shadow},
                      {{u.right(), u.top() + 2}, midlight},
                      {{d.right() - 1, d.bottom() - 2}, shadow},
                      {{d.left() + 2, d.bottom() - 1}, shadow},
                      {{d.left() + 2, d.bottom()}, midlight}}});

    SliderProbe widget(Qt::Horizontal);
    widget.setRange(0, 100);
    widget.setFixedSize(200, widget.sizeHint().height());
    QStyleOptionSlider slider;
    widget.initStyleOption(&slider);
    slider.palette = palette;
    slider.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    const QRect g = style->subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderGroove, &widget);
    const QRect h = style->subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderHandle, &widget);
    // The handle's rectangle is as thick as the whole control, while the box drawn in it is
    // thinner. Half the difference is what stays free above and below, so the frame rows are found
    // at that distance from the rectangle's edges.
    const int inset = (style->pixelMetric(QStyle::PM_SliderThickness, &slider, &widget)
                       - style->pixelMetric(QStyle::PM_SliderControlThickness, &slider, &widget))
                    / 2;
    const QRgb frame = rgbOf(kesto()->extendedPalette()->color(SliderFrame, QColor()));
    const QRgb handleFill = rgbOf(QColor(button).lighter(120));
    // The value is 0, so the handle is at the left. The groove is sampled five pixels from its
    // right end, and this makes sure the handle is not over that spot.
    ASSERT_LT(h.right(), g.right() - 10);
    cases.push_back({"slider groove and handle",
                     drawComplex(slider.rect.size(), QStyle::CC_Slider, slider, &widget),
                     {{{g.right(), g.center().y()}, midlight},
                      {{g.right() - 5, g.bottom()}, midlight},
                      {{g.right() - 5, g.bottom() - 1}, button},
                      {{h.left() + 1, h.top() + inset}, frame},
                      {{h.left() + 1, h.top() + inset + 1}, handleFill},
                      {{h.left() + 1, h.bottom() - inset}, frame},
                      {{h.left() + 1, h.bottom() - inset - 1}, handleFill},
                      {{h.right(), h.center().y()}, frame}}});

    auto range = rangeSliderOption();
    range.palette = palette;
    // The track takes the full width and rows 6 to 24 - 6 - 1 = 17. Its frame is therefore on
    // column 199 and row 17, with the fill on column 198 and row 16. Column 180 is well past the
    // second handle, which ends at 145.
    cases.push_back({"range slider track",
                     drawComplex(QSize(200, 24), CustomComplexControl::RangeSlider, range),
                     {{{199, 12}, midlight},
                      {{198, 12}, button},
                      {{180, 24 - 6 - 1}, midlight},
                      {{180, 24 - 6 - 2}, button}}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Pixel& pixel : c.pixels) {
            EXPECT_EQ(c.image.pixel(pixel.at), pixel.expected)
                << pixel.at.x() << "," << pixel.at.y() << ": " << std::hex << c.image.pixel(pixel.at);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Tool buttons

QStyleOptionToolButton toolOption(QRect rect, const QString& text, QStyle::State state,
                                  Qt::ToolButtonStyle style = Qt::ToolButtonTextOnly)
{
    // Only the button part is asked for, so a caller that wants the menu part must add it along
    // with the matching feature flag. The state replaces the usual one entirely and has to include
    // Enabled where that is meant.
    auto option = optionOf<QStyleOptionToolButton>(rect, state);
    option.text = text;
    option.toolButtonStyle = style;
    option.subControls = QStyle::SC_ToolButton;
    option.font = QApplication::font();
    return option;
}

TEST_F(KestoComplex, AboutButtonTextIsWhiteCentredAboveTheBottom)
{
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        KestoStyleTestAccess::setStyleScale(scale);
        // The button is never shown or painted. It is passed along for its kestoShape property,
        // while the text, size and state all come from the option.
        QToolButton button;
        button.setProperty("kestoShape", "AboutButton");
        const QRect r(0, 0, 160, 80);
        const auto option = toolOption(r, QStringLiteral("About"), QStyle::State_Enabled);
        const QImage image = drawComplex(r.size(), QStyle::CC_ToolButton, option, &button);

        // Gathers the bounding box of the text. The start values are reversed, left at the right
        // edge and the others at 0, so the first inked pixel replaces them. Pixels with an alpha
        // below 64 are skipped, so faint edge pixels do not widen the box.
        int left = r.right(), right = 0, bottom = 0, inked = 0;
        for (int y = 0; y < r.height(); ++y) {
            for (int x = 0; x < r.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                if (qAlpha(px) < 64) {
                    continue;
                }
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
                // Edge pixels blend with gamma; the fully covered ones show the colour.
                if (qAlpha(px) == 255) {
                    ++inked;
                    EXPECT_EQ(px & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
                }
            }
        }
        // Without any solid pixel the start values would still stand in the bounds, so the checks
        // on position make sense only after this.
        ASSERT_GT(inked, 0);
        EXPECT_NEAR((left + right) / 2.0, r.width() / 2.0, 2.0);
        // The text's line ends 10 scaled pixels above the bottom: row 79 - 10 = 69 at scale 1 and
        // 79 - 20 = 59 at scale 2. "About" has no letter below the baseline, so its lowest ink
        // lies higher by about the font's descent, with 2 pixels allowed for rounding.
        const int textBottom = r.bottom() - int(10 * scale);
        EXPECT_LE(bottom, textBottom);
        EXPECT_GE(bottom, textBottom - QFontMetrics(QApplication::font()).descent() - 2);
    }
}

TEST_F(KestoComplex, HoveredTextOnlyToolButtonGlows)
{
    // A button lower than its text: the glow, k = 5 around the text, spills over the
    // button's edges, where only it can be bright (the text itself is dark).
    const QRect r(20, 20, 120, 12);
    // The canvas leaves 20 pixels on each side of the button: 160 - 140 to the right and 52 - 32
    // below. That is far more than the glow's reach, so none of it is lost at the canvas edge.
    const QSize canvas(160, 52);
    const auto hovered = toolOption(r, QStringLiteral("Render"),
                                    QStyle::State_Enabled | QStyle::State_MouseOver);
    // Counts bright pixels outside the button's rectangle. Requiring all three channels above 200
    // keeps dark text that also sticks out of the low button from being taken for glow.
    const auto glowOutside = [&](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb px = image.pixel(x, y);
                n += !r.contains(x, y) && qAlpha(px) > 0 && qRed(px) > 200 && qGreen(px) > 200
                   && qBlue(px) > 200;
            }
        }
        return n;
    };

    QToolButton shaped;
    shaped.setProperty("kestoShape", "ToolButton");
    QImage image = drawComplex(canvas, QStyle::CC_ToolButton, hovered, &shaped);
    EXPECT_GT(glowOutside(image), 20);

    struct Case
    {
        const char* name;
        const char* shape;
        QStyle::State state;
        bool withWidget;
    };
    // Each row changes a single condition of the case that glows: the shape, the hover, the
    // enabled state or the presence of the widget. A count of 0 thus shows that each condition is
    // needed by itself.
    const Case quiet[] = {
        {"shape None", "None", QStyle::State_Enabled | QStyle::State_MouseOver, true},
        {"not hovered", "ToolButton", QStyle::State_Enabled, true},
        {"disabled", "ToolButton", QStyle::State_MouseOver, true},
        {"no widget", "ToolButton", QStyle::State_Enabled | QStyle::State_MouseOver, false},
    };
    for (const Case& c : quiet) {
        SCOPED_TRACE(c.name);
        QToolButton button;
        button.setProperty("kestoShape", c.shape);
        auto option = hovered;
        // Replaces the state instead of adding to it, since two of the rows have to take a flag
        // away.
        option.state = c.state;
        image = drawComplex(canvas, QStyle::CC_ToolButton, option, c.withWidget ? &button : nullptr);
        EXPECT_EQ(glowOutside(image), 0);
    }
}

// The glow as the definition has it: the smallest squared distance to a text pixel within
// the square of radius k, searched pixel by pixel.
QImage naiveGlow(const QImage& text, int k, const QColor& color)
{
    // A slow reference for textGlow, kept plain so that it can be checked by reading. Each pixel
    // that is not text searches its whole neighbourhood, about (2k + 1)^2 reads, which is why it
    // is used on small images only.
    QImage glow(text.size(), QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    // Alpha above 20 counts as text. Such pixels are skipped and stay transparent, so the glow
    // surrounds the text and never lies on it.
    const auto isText = [&](int x, int y) { return qAlpha(text.pixel(x, y)) > 20; };
    // The limit is (k + 1)^2, 36 for k = 5. Offsets in the corners of the square go past it, such
    // as (5, 5) with 50, so the glow ends in a round shape although the search is square.
    const long long reach = (k + 1LL) * (k + 1LL);
    for (int y = 0; y < text.height(); ++y) {
        for (int x = 0; x < text.width(); ++x) {
            if (isText(x, y)) {
                continue;
            }
            long long c = reach;
            for (int dy = -k; dy <= k; ++dy) {
                for (int dx = -k; dx <= k; ++dx) {
                    const int sx = x + dx;
                    const int sy = y + dy;
                    if (sx >= 0 && sy >= 0 && sx < text.width() && sy < text.height()
                        && isText(sx, sy)) {
                        c = std::min(c, (long long)(dx * dx + dy * dy));
                    }
                }
            }
            if (c >= reach) {
                continue;
            }
            // The strength peaks halfway out and falls off to both sides. With k = 5, a squared
            // distance of 9 gives sqrt(9 / 36) = 0.5, so xr is 0 and alpha 128. Squared distances
            // of 1 and 25 both give xr = 2/3 and an alpha of 128 / 9, rounded to 14.
            const double xr = std::abs(0.5 - std::sqrt(double(c) / double(reach))) * 2.0;
            const int alpha = qRound(128.0 * (1.0 - xr) * (1.0 - xr));
            // setPixel stores the value as given in this format, so the colour has to be
            // multiplied by its alpha beforehand.
            glow.setPixel(x, y, qPremultiply(qRgba(color.red(), color.green(), color.blue(), alpha)));
        }
    }
    return glow;
}

TEST(TextGlow, MatchesTheWindowedSearchPixelForPixel)
{
    // This test does not use the fixture, so it has to make sure of the application itself before
    // it touches fonts or draws text.
    testApplication();
    const QColor color(250, 240, 10);
    for (int k : {5, 15}) {
        SCOPED_TRACE(k);
        QImage text(150 + 2 * k, 40 + 2 * k, QImage::Format_ARGB32_Premultiplied);
        text.fill(Qt::transparent);
        {
            // The block ends the painter before single pixels are written into the image below.
            QPainter p(&text);
            QFont font = QApplication::font();
            font.setPixelSize(22);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QRect(k, k - 2, 150, 40), Qt::AlignCenter, QStringLiteral("Wg Fx!"));
            // Text touching the edges and a lone faint pixel just below the threshold.
            p.fillRect(QRect(0, 0, 3, 2), Qt::black);
            p.fillRect(QRect(text.width() - 1, text.height() - 4, 1, 4), Qt::black);
        }
        // These two pixels lie on either side of the threshold: an alpha of 20 is not text and
        // must not glow, while 21 is. Both are near the border, where the search window reaches
        // outside the image.
        text.setPixel(text.width() / 2, text.height() - 1, qRgba(0, 0, 0, 20));
        text.setPixel(text.width() - 3, 1, qRgba(0, 0, 0, 21));

        const QImage fast = textGlow(text, k, color);
        const QImage naive = naiveGlow(text, k, color);
        ASSERT_EQ(fast.size(), naive.size());
        // Differences are added up and checked once, so a mismatch gives one message with its
        // extent and not one for each pixel.
        int differing = 0;
        for (int y = 0; y < fast.height(); ++y) {
            for (int x = 0; x < fast.width(); ++x) {
                differing += fast.pixel(x, y) != naive.pixel(x, y);
            }
        }
        EXPECT_EQ(differing, 0);
        // Two empty pictures would also match, so at least one pixel must glow.
        EXPECT_GT(countPixels(fast, [](QRgb px) { return qAlpha(px) > 0; }), 0);
    }

    // Nothing to glow around.
    QImage empty(30, 20, QImage::Format_ARGB32_Premultiplied);
    // With no text pixel there is no distance to measure, and the result must be zero in every
    // pixel, colour channels included.
    empty.fill(Qt::transparent);
    EXPECT_EQ(countPixels(textGlow(empty, 5, color), [](QRgb px) { return px != 0; }), 0);
}

TEST_F(KestoComplex, ToolButtonMenuIndicators)
{
    // A shaped button without a menu part gets the corner mark in its bottom-right corner.
    QToolButton shaped;
    shaped.setProperty("kestoShape", "ToolType");
    const QRect r(0, 0, 40, 40);
    auto option = toolOption(r, QString(), QStyle::State_Enabled, Qt::ToolButtonTextUnderIcon);
    const QImage plain = drawComplex(r.size(), QStyle::CC_ToolButton, option, &shaped);
    option.features |= QStyleOptionToolButton::HasMenu;
    const QImage marked = drawComplex(r.size(), QStyle::CC_ToolButton, option, &shaped);
    // The mark is 12 pixels wide and hangs 6 over the corner, so it starts at 39 + 6 - 12 + 1 = 34
    // and only the 6 x 6 square from 34 to 39 shows. Beyond checking that this square changes, the
    // area up to column and row 29 must stay the same.
    const QRect corner(QPoint(r.right() + 6 - 12 + 1, r.bottom() + 6 - 12 + 1), r.bottomRight());
    EXPECT_NE(marked.copy(corner), plain.copy(corner));
    EXPECT_EQ(marked.copy(0, 0, 30, 30), plain.copy(0, 0, 30, 30));

    // "None" draws no mark.
    shaped.setProperty("kestoShape", "None");
    // The option here still has the menu feature set. The picture it is compared with comes from a
    // fresh option without it, drawn with the same shape.
    EXPECT_EQ(drawComplex(r.size(), QStyle::CC_ToolButton, option, &shaped),
              drawComplex(r.size(), QStyle::CC_ToolButton,
                          toolOption(r, QString(), QStyle::State_Enabled, Qt::ToolButtonTextUnderIcon),
                          &shaped));

    // An icon-only button stops after its icon: no mark and no menu part, whatever its menu.
    shaped.setProperty("kestoShape", "ToolType");
    const auto iconOnly = toolOption(r, QString(), QStyle::State_Enabled | QStyle::State_Raised,
                                     Qt::ToolButtonIconOnly);
    const QImage bare = drawComplex(r.size(), QStyle::CC_ToolButton, iconOnly, &shaped);
    for (const bool menuPart : {false, true}) {
        SCOPED_TRACE(menuPart ? "menu part" : "corner mark");
        auto withMenu = iconOnly;
        withMenu.features |= QStyleOptionToolButton::HasMenu;
        // The second round adds both the feature and the part, since the menu area belongs to the
        // button only when the two go together. In either round the picture must equal the one
        // without a menu.
        if (menuPart) {
            withMenu.features |= QStyleOptionToolButton::MenuButtonPopup;
            withMenu.subControls |= QStyle::SC_ToolButtonMenu;
        }
        EXPECT_EQ(drawComplex(r.size(), QStyle::CC_ToolButton, withMenu, &shaped), bare);
    }
}

TEST_F(KestoComplex, TabBarScrollButtonsGetTheirOwnLook)
{
    // Twelve tabs do not fit in 160 pixels, which makes the bar need its scroll buttons. It is
    // shown so that its layout runs.
    QTabBar bar;
    for (int i = 0; i < 12; ++i) {
        bar.addTab(QStringLiteral("Tab number %1").arg(i));
    }
    bar.setUsesScrollButtons(true);
    bar.resize(160, bar.sizeHint().height());
    bar.show();
    QToolButton* scroll = nullptr;
    // The scroll buttons are internal children of the bar with no public access, so the right one
    // is found by its arrow direction.
    for (QToolButton* b : bar.findChildren<QToolButton*>()) {
        if (b->arrowType() == Qt::RightArrow) {
            scroll = b;
        }
    }
    ASSERT_NE(scroll, nullptr);
    // The samples below are fixed coordinates, so the button gets a fixed size, whatever the
    // style's metrics gave it.
    scroll->resize(16, 20);
    const QImage image = grab(*scroll);
    EXPECT_EQ(grey(image.pixel(0, 0)), 125);
    EXPECT_EQ(grey(image.pixel(2, 2)), 230);
    const QColor arrow = kesto()->extendedPalette()->color(SliderArrow, QColor());
    EXPECT_GT(countPixels(image, [&](QRgb px) { return px == rgbOf(arrow); }), 3);
}

// ---------------------------------------------------------------------------------------
// Group box

TEST_F(KestoComplex, GroupBoxFrameOpensUnderTheTitle)
{
    // Without a title nothing pushes the frame down, so it runs along the widget's own border. The
    // four samples are the middle of the top, left, right and bottom edges.
    GroupBoxProbe untitled;
    untitled.setFixedSize(200, 100);
    QImage image = grab(untitled);
    for (QPoint edge : {QPoint(100, 0), QPoint(0, 50), QPoint(199, 50), QPoint(100, 99)}) {
        EXPECT_EQ(grey(image.pixel(edge)), 125) << edge.x() << "," << edge.y();
    }

    GroupBoxProbe titled(QStringLiteral("Options"));
    titled.setFixedSize(200, 100);
    image = grab(titled);
    QStyleOptionGroupBox option;
    titled.initStyleOption(&option);
    QStyle* style = QApplication::style();
    const QRect label = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &titled);
    const QRect frame = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, &titled);
    const int top = frame.top();
    // The frame's top must lie below the widget's top, as a title needs space above it. Row "top"
    // then crosses the label's rectangle, and that is the row on which the opening is measured.
    ASSERT_GT(top, 0);
    EXPECT_EQ(grey(image.pixel(label.right() + 5, top)), 125);
    EXPECT_EQ(grey(image.pixel(2, top)), 125);
    int gap = 0;
    // Each column of the label has to differ from the frame's grey, so the count must equal the
    // label's full width. One remaining frame pixel behind the title would be enough to fail.
    for (int x = label.left(); x <= label.right(); ++x) {
        gap += grey(image.pixel(x, top)) != 125;
    }
    EXPECT_EQ(gap, label.width());
    // The title itself is drawn, bold, in the label rectangle.
    EXPECT_GT(countPixels(image, [](QRgb px) { return grey(px) >= 0 && grey(px) < 60; }, label), 0);

    // Without its widget the label is skipped; the frame still opens for it.
    const QImage bare = drawComplex(QSize(200, 100), QStyle::CC_GroupBox, option);
    EXPECT_EQ(countPixels(bare, [](QRgb px) { return qAlpha(px) != 0; }, label), 0);
    EXPECT_EQ(grey(bare.pixel(label.right() + 5, top)), 125);
}

TEST_F(KestoComplex, GroupBoxCheckBoxWidensTheGap)
{
    GroupBoxProbe box(QStringLiteral("Checked"));
    box.setCheckable(true);
    box.setFixedSize(200, 100);
    QStyleOptionGroupBox option;
    box.initStyleOption(&option);
    QStyle* style = QApplication::style();
    const QRect label = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    const QRect check = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, &box);
    const int top = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, &box).top();
    const QImage image = grab(box);
    // The opening starts 4 pixels before whichever of the check box and the label is further left.
    // Reading the column before it and the column itself fixes the start to the pixel.
    const int gapStart = std::min(label.left(), check.left()) - 4;
    EXPECT_EQ(grey(image.pixel(gapStart - 1, top)), 125);
    EXPECT_NE(grey(image.pixel(gapStart, top)), 125);
    EXPECT_GT(countPixels(image, [](QRgb px) { return qAlpha(px) == 255; }, check), 0);
}

// ---------------------------------------------------------------------------------------
// The family's own complex controls

TEST_F(KestoComplex, IconButtonPicksTheIconMode)
{
    const auto square = [](const QColor& color) {
        QPixmap pm(16, 16);
        pm.fill(color);
        return pm;
    };
    // Each mode has its own colour, so the centre pixel alone tells which pixmap was picked.
    QIcon icon;
    icon.addPixmap(square(Qt::red), QIcon::Normal, QIcon::Off);
    icon.addPixmap(square(Qt::green), QIcon::Disabled, QIcon::Off);
    icon.addPixmap(square(Qt::blue), QIcon::Active, QIcon::Off);
    icon.addPixmap(square(Qt::yellow), QIcon::Selected, QIcon::Off);
    icon.addPixmap(square(Qt::cyan), QIcon::Normal, QIcon::On);

    struct Case
    {
        const char* name;
        QStyle::State state;
        bool pressed;
        bool checked;
        QColor expected;
    };
    // The rows also settle which state wins where several are set. The first is hovered and
    // pressed but not enabled and must give the disabled icon; the second is pressed and hovered
    // and must give the selected one. Checked selects the On side of the icon.
    const Case cases[] = {
        {"disabled", QStyle::State_MouseOver, true, false, Qt::green},
        {"pressed", QStyle::State_Enabled | QStyle::State_MouseOver, true, false, Qt::yellow},
        {"hovered", QStyle::State_Enabled | QStyle::State_MouseOver, false, false, Qt::blue},
        {"normal", QStyle::State_Enabled, false, false, Qt::red},
        {"checked", QStyle::State_Enabled, false, true, Qt::cyan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto option = optionOf<IconButtonOption>(QRect(0, 0, 24, 24), c.state);
        option.icon = icon;
        option.pressed = c.pressed;
        option.checked = c.checked;
        const QImage image = drawComplex(QSize(24, 24), CustomComplexControl::IconButton, option);
        EXPECT_EQ(image.pixel(12, 12), rgbOf(c.expected));
        // The 16-pixel icon does not fill the 24-pixel button, and nothing else may be painted in
        // the margin, neither a frame nor a background.
        EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    }
}

TEST_F(KestoComplex, DockFramesAndHeader)
{
    const QColor midlight = paletteColor(QPalette::Midlight);

    // The inner frame of a floating dock.
    const auto frame = optionOf<QStyleOptionComplex>(QRect(0, 0, 20, 20));
    // The line is drawn one pixel inside the rectangle: 20 x 20 puts it on 1 and 18, with 0 and 19
    // left clear. The middle stays clear as well, so it is a frame and not a filled box.
    QImage image = drawComplex(QSize(20, 20), CustomComplexControl::FloatingDockFrame, frame);
    EXPECT_EQ(image.pixel(1, 1), rgbOf(midlight));
    EXPECT_EQ(image.pixel(18, 18), rgbOf(midlight));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(19, 19)), 0);
    EXPECT_EQ(qAlpha(image.pixel(10, 10)), 0);

    // Dock area borders: which sides show.
    struct AreaCase
    {
        Kesto::GUI::DockArea area;
        int left, top, right, bottom;
        bool showLeft, showTop, showRight, showBottom;
    };
    // The two axes follow different rules. Left and right areas show top and bottom with widths of
    // 0, and left or right only with a width above 0. Top and bottom areas are the reverse. The
    // central area shows left and right but not top and bottom, although all its widths are 1.
    const AreaCase areas[] = {
        {Kesto::GUI::LeftDockArea, 0, 0, 0, 0, false, true, false, true},
        {Kesto::GUI::RightDockArea, 1, 0, 1, 0, true, true, true, true},
        {Kesto::GUI::TopDockArea, 0, 0, 0, 0, true, false, true, false},
        {Kesto::GUI::BottomDockArea, 0, 2, 0, 1, true, true, true, true},
        {Kesto::GUI::CentralDockArea, 1, 1, 1, 1, true, false, true, false},
    };
    for (const AreaCase& c : areas) {
        SCOPED_TRACE(int(c.area));
        auto option = optionOf<DockAreaOption>(QRect(0, 0, 30, 20));
        option.area = DockSide(c.area);
        option.leftBorder = c.left;
        option.topBorder = c.top;
        option.rightBorder = c.right;
        option.bottomBorder = c.bottom;
        image = drawComplex(QSize(30, 20), CustomComplexControl::DockAreaFrame, option);
        // Each side is sampled at its middle, away from the corners, where a line of the
        // neighbouring side would be mistaken for this one.
        EXPECT_EQ(image.pixel(0, 10) == rgbOf(midlight), c.showLeft);
        EXPECT_EQ(image.pixel(15, 0) == rgbOf(midlight), c.showTop);
        EXPECT_EQ(image.pixel(29, 10) == rgbOf(midlight), c.showRight);
        EXPECT_EQ(image.pixel(15, 19) == rgbOf(midlight), c.showBottom);
    }

    // The panel header: band colour, highlight line, bottom line, title.
    auto header = optionOf<PanelHeaderOption>(QRect(0, 0, 100, 40));
    // The band takes the upper 20 of the 40 rows. The highlight line lies on row 20 - 2 = 18,
    // whereas the bottom line belongs to the whole rectangle and is on row 39. The title is looked
    // for in rows 1 to 17, between the lines.
    header.headerHeight = 20;
    header.showTitle = 1;
    header.title = QStringLiteral("Layers");
    image = drawComplex(QSize(100, 40), CustomComplexControl::PanelHeader, header);
    EXPECT_EQ(image.pixel(95, 10), rgbOf(paletteColor(QPalette::Window)));
    EXPECT_EQ(image.pixel(50, 0), rgbOf(midlight));
    EXPECT_EQ(image.pixel(50, 18), rgbOf(extendedColor(TabLineHighlight, QColor())));
    EXPECT_EQ(image.pixel(50, 39), rgbOf(midlight));
    EXPECT_GT(countPixels(image, [](QRgb px) { return grey(px) >= 0 && grey(px) < 60; },
                          QRect(11, 1, 60, 17)),
              0);

    // Reuses the option with the other choices. The sample at (15, 10) lies where the title began
    // before, so finding the band's colour there shows that the title is gone, and row 39 must now
    // be untouched.
    header.hasColor = true;
    header.color = QColor(20, 120, 220);
    header.noBottomLine = true;
    header.showTitle = 0;
    image = drawComplex(QSize(100, 40), CustomComplexControl::PanelHeader, header);
    EXPECT_EQ(image.pixel(95, 10), rgbOf(header.color));
    EXPECT_EQ(image.pixel(15, 10), rgbOf(header.color));
    EXPECT_EQ(qAlpha(image.pixel(50, 39)), 0);
}

TEST_F(KestoComplex, DockSeparatorsWalkEveryListOnItsOwn)
{
    // The window is not shown, so isVisible() is false for each widget in it. What sets the hidden
    // one apart is its explicit hide(), and the others are expected to be drawn nevertheless.
    QWidget window;
    const auto widgetWith = [&](QMargins margins) {
        auto* w = new QWidget(&window);
        w->setContentsMargins(margins);
        return w;
    };
    using Kesto::GUI::MainWindowItem;
    std::vector<std::unique_ptr<MainWindowItem>> owned;
    // The option's lists hold bare pointers, so "owned" keeps the items alive until the drawing is
    // done. The pointers stay valid while the vector grows, because only the unique_ptrs are moved
    // and not the items they hold.
    const auto item = [&](QWidget* w, QRect rect) {
        owned.push_back(std::make_unique<MainWindowItem>(w, rect));
        return owned.back().get();
    };
    QWidget* hidden = widgetWith(QMargins());
    hidden->hide();

    auto option = optionOf<DockSeparatorsOption>(QRect(0, 0, 100, 100));
    // The lists mix a usable item with a null entry and an item without a widget, and one list is
    // empty. Each must be passed over without ending the walk of its own list or of those after
    // it, which is why the last list has a usable item too.
    option.topItems = {item(widgetWith(QMargins(1, 0, 0, 0)), QRect(10, 10, 30, 10)), nullptr,
                       item(nullptr, QRect(50, 10, 30, 10))};
    option.bottomItems = {item(hidden, QRect(10, 80, 30, 10))};
    option.leftItems = {};
    option.rightItems = {item(widgetWith(QMargins(0, 0, 0, 1)), QRect(60, 40, 20, 20)), nullptr};

    const QImage image = drawComplex(QSize(100, 100), CustomComplexControl::DockSeparators, option);
    const QRgb line = rgbOf(paletteColor(QPalette::Midlight));
    EXPECT_EQ(image.pixel(20, 10), line); // top edge
    EXPECT_EQ(image.pixel(20, 19), line); // bottom edge
    // The item covers columns 10 to 39 and rows 10 to 19. Items in the top list get lines on their
    // top and bottom edges, and a side line only where the widget's margin is above 0: left has 1,
    // right has 0, so column 39 stays clear.
    EXPECT_EQ(image.pixel(10, 15), line); // left margin above 0
    EXPECT_EQ(qAlpha(image.pixel(39, 15)), 0);
    EXPECT_EQ(qAlpha(image.pixel(60, 10)), 0); // no widget
    EXPECT_EQ(qAlpha(image.pixel(20, 80)), 0); // hidden
    // For the right list it is the other way round. The item covers columns 60 to 79 and rows 40
    // to 59, its left and right edges are drawn, and the bottom one appears because of the bottom
    // margin of 1, while the top edge has none.
    EXPECT_EQ(image.pixel(60, 50), line);
    EXPECT_EQ(image.pixel(79, 50), line);
    EXPECT_EQ(image.pixel(70, 59), line); // bottom margin above 0
    EXPECT_EQ(qAlpha(image.pixel(70, 40)), 0);
}

TEST_F(KestoComplex, ColorPairSquares)
{
    for (auto [control, white, black] :
         {std::tuple{CustomComplexControl::LargeColorPair, CustomElement::LargeWhiteSquare,
                     CustomElement::LargeBlackSquare},
          std::tuple{CustomComplexControl::SmallColorPair, CustomElement::SmallWhiteSquare,
                     CustomElement::SmallBlackSquare}}) {
        SCOPED_TRACE(int(control - QStyle::CC_CustomBase));
        auto option = optionOf<ColorPairOption>(QRect(0, 0, 80, 80));
        option.first = QColor(200, 10, 10);
        option.second = QColor(10, 10, 200);
        const QImage image = drawComplex(QSize(80, 80), control, option);
        QStyle* style = QApplication::style();
        const QRect w = style->subElementRect(white, &option);
        // The squares' places come from the style, so the samples hold for both sizes of the
        // control.
        const QRect b = style->subElementRect(black, &option);
        // The black square is drawn last and may cover a corner of the white one.
        const QPoint whiteInside = w.bottomRight() - QPoint(2, 2);
        // The sample for the white square must not lie under the black one; otherwise the check
        // would read the wrong square.
        ASSERT_FALSE(b.contains(whiteInside));
        EXPECT_EQ(image.pixel(whiteInside), qRgb(255, 255, 255));
        // Each square is outlined in the other's colour, black round the white one and white round
        // the black one, so both remain visible on any background.
        EXPECT_EQ(image.pixel(w.bottomRight()), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(b.center()), qRgb(0, 0, 0));
        EXPECT_EQ(image.pixel(b.topLeft()), qRgb(255, 255, 255));
    }
}

TEST_F(KestoComplex, ComponentSliderMarker)
{
    auto option = optionOf<ComponentSliderOption>(QRect(0, 0, 200, 30));
    option.brush = QBrush(QColor(200, 100, 0));
    option.margin = 6;
    // The marker's middle is at margin plus position, 6 + 50 = 56, so column 100 is far enough
    // away to show the brush alone.
    option.position = 50;
    const QImage image = drawComplex(QSize(200, 30), CustomComplexControl::ComponentSlider, option);
    const int h = QApplication::style()->pixelMetric(QStyle::PM_SliderControlThickness);
    const int top = (30 - h) / 2;
    EXPECT_EQ(image.pixel(100, top + 2), qRgb(200, 100, 0));
    // The diamond: white inside, an outline in RGBSliderHandleColor (black) round it.
    const int y = top - 1;
    EXPECT_EQ(image.pixel(56, y + 6), qRgb(255, 255, 255));
    // The diamond's sides are slanted and their pixels blend with what is beneath, so no column is
    // sure to be pure black. The darkest of the well covered pixels at its left point is taken
    // instead. If none qualifies, the start value of 255 fails the check.
    int darkest = 255;
    for (int x = 48; x <= 53; ++x) {
        const QRgb px = image.pixel(x, y + 6);
        if (qAlpha(px) > 128) {
            darkest = std::min(darkest, qRed(px));
        }
    }
    EXPECT_LT(darkest, 110);
    // The fallback is an unlikely colour on purpose: a black result then means the style defines
    // the colour, and not that the lookup failed.
    EXPECT_EQ(extendedColor(RGBSliderHandleColor, QColor(1, 2, 3)), QColor(0, 0, 0));
}

// Under an application style without the family's extended colours the colour pair's inner
// outline and the marker's outline fall back to an invalid colour, which paints black.
TEST_F(KestoComplex, MissingExtendedColoursPaintBlack)
{
    // This style object is separate from the application's and does the drawing, while the
    // extended colours are looked up through the application's style. That allows the family's
    // painting to run with those colours absent. It also survives the changes of the application
    // style below, which destroy the style they replace.
    std::unique_ptr<QStyle> classic(createStyle(QStringLiteral("KestoStyle")));
    const auto paint = [&](QStyle::ComplexControl control, const QStyleOptionComplex& option) {
        QImage image = blank(QSize(200, 80));
        QPainter p(&image);
        classic->drawComplexControl(control, &option, &p);
        return image;
    };
    auto pair = optionOf<ColorPairOption>(QRect(0, 0, 80, 80));
    pair.first = QColor(200, 10, 10);
    pair.second = QColor(10, 10, 200);
    auto component = optionOf<ComponentSliderOption>(QRect(0, 0, 200, 30));
    component.brush = QBrush(QColor(200, 100, 0));
    component.margin = 6;
    component.position = 50;

    QApplication::setStyle(new QCommonStyle);
    // Confirms that the lookup really comes back empty under the plain Qt style; otherwise the
    // pictures would show the ordinary colours.
    ASSERT_FALSE(extendedColor(WindowBase, QColor()).isValid());
    const QImage pairImage = paint(CustomComplexControl::LargeColorPair, pair);
    const QImage marker = paint(CustomComplexControl::ComponentSlider, component);
    // Both pictures are finished by now, so the usual style is put back before anything is
    // checked. The places below are asked of the separate object, which did not change.
    applyStyle(createStyle(QStringLiteral("KestoStyle")), 1.0);

    // The second colour's box, inside its own outline and below the first colour's box.
    const QRect second = classic->subElementRect(CustomElement::LargeSecondColor, &pair);
    // Neighbouring pixels on one row: one column inside the left edge lies the inner outline,
    // which must be black, and the next column shows the second colour itself.
    EXPECT_EQ(pairImage.pixel(second.left() + 1, second.bottom() - 4), qRgb(0, 0, 0));
    EXPECT_EQ(pairImage.pixel(second.left() + 2, second.bottom() - 4), qRgb(10, 10, 200));
    // The marker's left point, left of its white inside.
    const int h = classic->pixelMetric(QStyle::PM_SliderControlThickness);
    // The same row as in the marker test above: one row above the track's top, then 6 down to the
    // middle of the diamond, where its left point is.
    const int y = (30 - h) / 2 - 1 + 6;
    int darkest = 255;
    for (int x = 48; x <= 53; ++x) {
        const QRgb px = marker.pixel(x, y);
        if (qAlpha(px) > 128) {
            darkest = std::min(darkest, qRed(px));
        }
    }
    EXPECT_LT(darkest, 110);
}

TEST_F(KestoComplex, RangeSliderMiddleArea)
{
    auto option = rangeSliderOption();
    const QColor middle(81, 81, 91);
    // Ties the literal to the palette, so a changed palette stops the test here and does not look
    // like a painting error.
    ASSERT_EQ(extendedColor(DualSliderMiddleArea, QColor()), middle);

    struct Case
    {
        bool hovered;
        bool pressed;
        QColor expected;
    };
    // The last row is both hovered and pressed and expects 130, so pressed takes precedence over
    // hover.
    for (const Case& c : {Case{false, false, middle}, Case{true, false, middle.lighter(120)},
                          Case{true, true, middle.lighter(130)}}) {
        option.rangeHovered = c.hovered;
        option.rangePressed = c.pressed;
        const QImage image = drawComplex(QSize(200, 24), CustomComplexControl::RangeSlider, option);
        // Column 90 is halfway between the handles, which end at 45 and begin at 134. Column 180
        // lies beyond the second one, where the track must keep the plain Button colour.
        EXPECT_EQ(image.pixel(90, 12), rgbOf(c.expected)) << c.hovered << c.pressed;
        EXPECT_EQ(image.pixel(180, 12), rgbOf(paletteColor(QPalette::Button)));
        // The handles: frame and fill of the slider handle.
        EXPECT_EQ(image.pixel(34, 12), rgbOf(extendedColor(SliderFrame, QColor())));
        // Row 3 is above the track, which starts at row 6, so the fill found there can only be the
        // handle's.
        EXPECT_EQ(image.pixel(36, 3), rgbOf(paletteColor(QPalette::Button).lighter(120)));
    }
}

TEST_F(KestoComplex, RangeSliderFirstHandleShiftsUnderAModernStyle)
{
    auto option = rangeSliderOption();
    // Where each side of the handles' frames begins on the middle row.
    const auto frameEdges = [&](const QImage& image) {
        const QRgb frame = rgbOf(extendedColor(SliderFrame, QColor()));
        std::vector<int> edges;
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, 12) == frame && (x == 0 || image.pixel(x - 1, 12) != frame)) {
                edges.push_back(x);
            }
        }
        return edges;
    };
    // A classic style object draws; the application style decides whether a Modern look is
    // active.
    std::unique_ptr<QStyle> classic(createStyle(QStringLiteral("KestoStyle")));
    const auto draw = [&] {
        QImage image = blank(QSize(200, 24));
        QPainter p(&image);
        classic->drawComplexControl(CustomComplexControl::RangeSlider, &option, &p);
        p.end();
        return image;
    };
    // The handles at 34 to 45 and 134 to 145 each give their left and right frame columns.
    EXPECT_EQ(frameEdges(draw()), (std::vector<int>{34, 45, 134, 145}));

    applyStyle(createStyle(QStringLiteral("ModernStyle")), 1.0);
    ASSERT_TRUE(isModernStyleActive());
    const std::vector<int> modern = frameEdges(draw());
    // The picture under the Modern look is reduced to its edges and the usual style restored
    // before the comparison, so a failing expectation leaves the right style in place. Only the
    // first handle moves, by one pixel to 35 and 46.
    applyStyle(createStyle(QStringLiteral("KestoStyle")), 1.0);
    EXPECT_EQ(modern, (std::vector<int>{35, 46, 134, 145}));
}

TEST_F(KestoComplex, WrongOptionTypesDrawNothing)
{
    const QSize size(60, 40);
    // Two kinds of wrong option: the bare base type, and a slider option, which is a real subtype
    // but belongs to another control. Both must be turned away by their type and not read as
    // something they are not.
    const auto plain = optionOf<QStyleOptionComplex>(QRect(QPoint(0, 0), size));
    const auto slider = optionOf<QStyleOptionSlider>(QRect(QPoint(0, 0), size));
    QToolButton shaped;
    shaped.setProperty("kestoShape", "ToolButton");
    struct Case
    {
        QStyle::ComplexControl control;
        const QStyleOptionComplex* option;
        const QWidget* widget;
    };
    const Case cases[] = {
        {QStyle::CC_SpinBox, &slider, nullptr},
        {QStyle::CC_ComboBox, &slider, nullptr},
        {QStyle::CC_ScrollBar, &plain, nullptr},
        {QStyle::CC_Slider, &plain, nullptr},
        {QStyle::CC_ToolButton, &slider, &shaped},
        {QStyle::CC_GroupBox, &slider, nullptr},
        {CustomComplexControl::IconButton, &slider, nullptr},
        {CustomComplexControl::DockSeparators, &plain, nullptr},
        {CustomComplexControl::DockAreaFrame, &plain, nullptr},
        {CustomComplexControl::PanelHeader, &plain, nullptr},
        {CustomComplexControl::LargeColorPair, &plain, nullptr},
        {CustomComplexControl::SmallColorPair, &slider, nullptr},
        {CustomComplexControl::ComponentSlider, &plain, nullptr},
        {CustomComplexControl::RangeSlider, &slider, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.control));
        // Compares the entire picture with an empty one, so even a single stray pixel fails.
        EXPECT_EQ(drawComplex(size, c.control, *c.option, c.widget), blank(size));
    }
}

// ---------------------------------------------------------------------------------------
// A dialog of every classic complex control, grabbed whole. Set VYRO_STYLE_GRABS to a
// folder to keep the pictures for a look.

TEST_F(KestoComplex, DialogOfComplexControls)
{
    for (double scale : {1.0, 2.0}) {
        KestoStyleTestAccess::setStyleScale(scale);
        // Created anew for each scale, so that size hints and layouts are worked out at that
        // scale. The widgets added to the layout become children of the dialog and go with it at
        // the end of each round.
        QDialog dialog;
        auto* grid = new QGridLayout(&dialog);
        auto* spin = new QSpinBox;
        spin->setRange(0, 10);
        spin->setValue(10);
        grid->addWidget(spin, 0, 0);
        auto* combo = new QComboBox;
        combo->addItems({QStringLiteral("Glow"), QStringLiteral("Sharpen")});
        grid->addWidget(combo, 0, 1);
        auto* hbar = new QScrollBar(Qt::Horizontal);
        hbar->setRange(0, 100);
        hbar->setValue(30);
        grid->addWidget(hbar, 1, 0, 1, 2);
        auto* vbar = new QScrollBar(Qt::Vertical);
        // An empty range, so the picture also has a scroll bar with nothing to scroll next to the
        // usable one.
        vbar->setRange(0, 0);
        grid->addWidget(vbar, 0, 2, 4, 1);
        auto* ticks = new QSlider(Qt::Horizontal);
        ticks->setTickPosition(QSlider::TicksBothSides);
        ticks->setRange(0, 20);
        ticks->setTickInterval(2);
        ticks->setValue(14);
        grid->addWidget(ticks, 2, 0, 1, 2);
        auto* vslider = new QSlider(Qt::Vertical);
        vslider->setTickPosition(QSlider::TicksRight);
        vslider->setRange(0, 10);
        grid->addWidget(vslider, 0, 3, 4, 1);
        auto* group = new QGroupBox(QStringLiteral("Tools"));
        group->setCheckable(true);
        auto* tools = new QHBoxLayout(group);
        // One button for each shape value the tests use, plus an empty one, which is labelled
        // "Plain" because its own name would leave the button without text.
        for (const char* shape : {"ToolButton", "ToolType", "None", "AboutButton", ""}) {
            auto* button = new QToolButton;
            button->setText(QString::fromLatin1(shape).isEmpty() ? QStringLiteral("Plain")
                                                                  : QString::fromLatin1(shape));
            button->setProperty("kestoShape", shape);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            tools->addWidget(button);
        }
        grid->addWidget(group, 3, 0, 1, 2);
        auto* menuButton = new QToolButton;
        menuButton->setText(QStringLiteral("Menu"));
        menuButton->setPopupMode(QToolButton::MenuButtonPopup);
        // The menu has the button as its parent and is deleted with it; setMenu alone does not
        // take ownership.
        menuButton->setMenu(new QMenu(menuButton));
        grid->addWidget(menuButton, 4, 0);
        auto* tabs = new QTabBar;
        tabs->setUsesScrollButtons(true);
        for (int i = 0; i < 8; ++i) {
            tabs->addTab(QStringLiteral("Panel %1").arg(i));
        }
        // Held narrower than eight tabs need, and growing with the scale as the tabs do, so that
        // the scroll buttons appear in both rounds.
        tabs->setFixedWidth(int(180 * scale));
        grid->addWidget(tabs, 4, 1);
        // The hint covers everything in the layout, so it is taken after the last widget has been
        // added.
        dialog.resize(dialog.sizeHint());

        const QImage image = grab(dialog);
        // The only condition is that a picture comes out. What it looks like is for a person to
        // judge from the saved files.
        EXPECT_FALSE(image.isNull());
        const QByteArray folder = qgetenv("VYRO_STYLE_GRABS");
        if (!folder.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(folder));
            image.save(QString::fromLocal8Bit(folder) + QStringLiteral("/complex-s%1.png").arg(scale));
            // A hovered text-only tool button, with its glow.
            QToolButton hovered;
            hovered.setProperty("kestoShape", "ToolButton");
            hovered.setText(QStringLiteral("Render"));
            // The canvas is 40 pixels larger than the button each way, 20 on each side, so that
            // the glow is not cut off at the edge. It is filled with the window colour to show the
            // glow on the background it would normally have.
            QImage glow(240 + 40, 40 + 40, QImage::Format_ARGB32);
            glow.fill(paletteColor(QPalette::Window));
            QPainter p(&glow);
            p.setFont(QApplication::font());
            const auto option = toolOption(QRect(20, 20, 240, 40), QStringLiteral("Render"),
                                           QStyle::State_Enabled | QStyle::State_MouseOver);
            // The option supplies the text and the hovered state, and the widget its shape
            // property; without a widget the glow would not be drawn.
            QApplication::style()->drawComplexControl(QStyle::CC_ToolButton, &option, &p, &hovered);
            p.end();
            glow.save(QString::fromLocal8Bit(folder) + QStringLiteral("/glow-s%1.png").arg(scale));
        }
    }
}

} // namespace
