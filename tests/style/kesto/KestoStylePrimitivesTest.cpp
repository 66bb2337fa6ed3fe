// Primitives of the installed KestoStyle, checked on the pixels they leave behind.

#include "KestoStyleTestSupport.h"

#include "style/StyleClasses.h"
#include "style/StyleFactory.h"
#include "style/StylePaint.h"
#include "style/UiScale.h"
#include "style/kesto/KestoStyle.h"
#include "style/kesto/KestoStyleEnums.h"
#include "style/kesto/KestoStyleOptions.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPixmapCache>
#include <QResource>
#include <QSpinBox>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

// Let one test take the compiled-in style resources away and give them back.
int qCleanupResources_styles();
// Both functions have to be declared out here at global scope. The Qt resource compiler emits them
// as global functions, and a declaration inside the unnamed namespace below would name a different
// function and fail to link.
int qInitResources_styles();

using namespace Kesto::Style;

namespace {

using KestoPrimitives = KestoStyleFixture;

// Renders one primitive and hands back the pixels. The default style is looked up anew on each
// call, so a test that changes the application style gets the new one without passing it.
QImage drawPrimitive(QStyle::PrimitiveElement element, const QStyleOption& option,
                     const QWidget* widget = nullptr, QStyle* style = installed())
{
    // The canvas reaches from the origin to the far corner of the rect, so pixel coordinates in
    // the image equal option coordinates. A 12 by 12 rect at (3, 2) gives a 15 by 14 image, the
    // size the skin table test passes to skinAt().
    return draw(option.rect.size() + QSize(option.rect.x(), option.rect.y()),
                [&](QPainter* p) { style->drawPrimitive(element, &option, p, widget); });
}

// ---------------------------------------------------------------------------------------
// Check box and radio button skins

struct SkinRow
{
    QStyle::PrimitiveElement element;
    // The complete state handed to the style. A row without State_Enabled therefore describes a
    // disabled indicator.
    QStyle::State state;
    // Path relative to the style's resource folder, in the form skinPixmap() takes.
    const char* skin;
};

constexpr QStyle::State E = QStyle::State_Enabled;
constexpr QStyle::State S = QStyle::State_Sunken;
constexpr QStyle::State O = QStyle::State_On;
constexpr QStyle::State F = QStyle::State_Off;
constexpr QStyle::State H = QStyle::State_MouseOver;
constexpr QStyle::State N = QStyle::State_NoChange;

// Several rows set competing flags to pin which one wins. For check boxes NoChange beats On, as in
// N | E | H | O, and Sunken beats MouseOver, as in E | S | F | H. Without Enabled the disabled
// skin is used whatever MouseOver or Sunken say. Radio buttons ignore NoChange: E | O | N still
// gives the plain checked skin.
const SkinRow kSkinRows[] = {
    {QStyle::PE_IndicatorCheckBox, N, "skin/checkbox-partial-disabled.svg"},
    {QStyle::PE_IndicatorCheckBox, N | E | S, "skin/checkbox-partial-clicked.svg"},
    {QStyle::PE_IndicatorCheckBox, N | E | H | O, "skin/checkbox-partial-hovered.svg"},
    {QStyle::PE_IndicatorCheckBox, N | E, "skin/checkbox-partial.svg"},
    {QStyle::PE_IndicatorCheckBox, E | S | O, "skin/checkbox-checked-clicked.svg"},
    {QStyle::PE_IndicatorCheckBox, E | S | F | H, "skin/checkbox-normal-clicked.svg"},
    {QStyle::PE_IndicatorCheckBox, E | O | H, "skin/checkbox-checked-hovered.svg"},
    {QStyle::PE_IndicatorCheckBox, E | O, "skin/checkbox-checked.svg"},
    {QStyle::PE_IndicatorCheckBox, E | F | H, "skin/checkbox-normal-hovered.svg"},
    {QStyle::PE_IndicatorCheckBox, E | F, "skin/checkbox-normal.svg"},
    {QStyle::PE_IndicatorCheckBox, O | H, "skin/checkbox-checked-disabled.svg"},
    {QStyle::PE_IndicatorCheckBox, F | S, "skin/checkbox-normal-disabled.svg"},
    {QStyle::PE_IndicatorRadioButton, E | S | O, "skin/radiobutton-checked-clicked.svg"},
    {QStyle::PE_IndicatorRadioButton, E | S | F, "skin/radiobutton-normal-clicked.svg"},
    {QStyle::PE_IndicatorRadioButton, E | O | H, "skin/radiobutton-checked-hovered.svg"},
    {QStyle::PE_IndicatorRadioButton, E | O | N, "skin/radiobutton-checked.svg"},
    {QStyle::PE_IndicatorRadioButton, E | F | H, "skin/radiobutton-normal-hovered.svg"},
    {QStyle::PE_IndicatorRadioButton, E | F, "skin/radiobutton-normal.svg"},
    {QStyle::PE_IndicatorRadioButton, O, "skin/radiobutton-checked-disabled.svg"},
    {QStyle::PE_IndicatorRadioButton, F, "skin/radiobutton-normal-disabled.svg"},
};

// Builds the expected image: the named skin of the installed style, drawn unscaled with its top
// left corner at the given point. The size must match the canvas of the image it is compared with,
// since the comparison covers whole images.
QImage skinAt(const char* name, QPoint at, QSize size)
{
    QPixmap skin;
    // ASSERT_TRUE cannot be used here because it returns without a value. On failure the name is
    // reported and the comparison goes on with an empty pixmap.
    EXPECT_TRUE(qobject_cast<KestoStyle*>(installed())->skinPixmap(name, skin)) << name;
    return draw(size, [&](QPainter* p) { p->drawPixmap(at, skin); });
}

TEST_F(KestoPrimitives, IndicatorSkinsFollowTheStateTable)
{
    // The rect is off the origin on purpose: a skin painted at (0, 0) instead of the rect's top
    // left corner would fail every row.
    const QRect r(3, 2, 12, 12);
    for (const SkinRow& row : kSkinRows) {
        const auto option = optionOf<QStyleOptionButton>(r, row.state);
        EXPECT_EQ(drawPrimitive(row.element, option), skinAt(row.skin, r.topLeft(), QSize(15, 14)))
            << row.skin << " state " << int(row.state);
    }
    // Views draw their check marks with the check box skins.
    const auto item = optionOf<QStyleOptionViewItem>(r, E | O);
    // The item option is a different option class from QStyleOptionButton, so this also checks
    // that the state is read without needing button fields.
    EXPECT_EQ(drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, item),
              skinAt("skin/checkbox-checked.svg", r.topLeft(), QSize(15, 14)));
}

TEST_F(KestoPrimitives, SkinsAreDrawnAtTheirOwnSizeAtScaleTwo)
{
    // The scale has to be set before either image is made, because both the style's drawing and
    // skinAt() ask for the skin at the current scale.
    KestoStyleTestAccess::setStyleScale(2.0);
    const QRect r(0, 0, 12, 12); // smaller than the skin: it is not squeezed into r
    const auto option = optionOf<QStyleOptionButton>(r, E | O);
    // The first canvas is only as large as the option rect, so both images are cropped to the same
    // 12 by 12 corner. A skin squeezed into the rect would show its whole shape there instead of
    // its top left quarter.
    EXPECT_EQ(drawPrimitive(QStyle::PE_IndicatorCheckBox, option).copy(0, 0, 12, 12),
              skinAt("skin/checkbox-checked.svg", QPoint(0, 0), QSize(24, 24)).copy(0, 0, 12, 12));
    EXPECT_EQ(installed()->pixelMetric(QStyle::PM_IndicatorWidth), 24);
}

TEST_F(KestoPrimitives, FakeDisabledWidgetsAreDrawnEnabledAndTheOptionIsRestored)
{
    QWidget container;
    // The property sits on the container while the style is given the child, so the fake state has
    // to reach a widget through its parent.
    container.setProperty("FakeDisabled", true);
    auto* box = new QCheckBox(&container);
    // Disabling the container disables the child too, so the widget itself really reports that it
    // is disabled when it is painted.
    container.setEnabled(false);

    const QRect r(0, 0, 12, 12);
    auto option = optionOf<QStyleOptionButton>(r, F);
    // State and palette group both say disabled before the call, which lets the checks after it
    // notice if either one was left changed.
    option.palette.setCurrentColorGroup(QPalette::Disabled);
    const QImage drawn = draw(r.size(), [&](QPainter* p) {
        installed()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, p, box);
    });
    EXPECT_EQ(drawn, skinAt("skin/checkbox-normal.svg", QPoint(0, 0), r.size()));
    // The caller owns the option and passes it as const, so a style that switches it to enabled
    // while drawing has to put both values back. The same option is used again below for the
    // really disabled box.
    EXPECT_FALSE(option.state & QStyle::State_Enabled);
    EXPECT_EQ(option.palette.currentColorGroup(), QPalette::Disabled);

    // Without the fake state the disabled skin shows.
    QWidget plain;
    auto* real = new QCheckBox(&plain);
    plain.setEnabled(false);
    EXPECT_EQ(drawPrimitive(QStyle::PE_IndicatorCheckBox, option, real),
              skinAt("skin/checkbox-normal-disabled.svg", QPoint(0, 0), r.size()));
}

// ---------------------------------------------------------------------------------------
// Arrows

TEST_F(KestoPrimitives, DownArrowIsCentredInItsSquare)
{
    // Arrows are kept in the global pixmap cache. Emptying it makes this test render its own arrow
    // instead of getting one left by an earlier test.
    QPixmapCache::clear();
    // The arrow's square has the shorter side, 10, and is centred in the width of 16: (16 - 10) /
    // 2 = 3, so only columns 3 to 12 may be painted.
    const QRect r(0, 0, 16, 10);
    auto option = optionOf<QStyleOption>(r);
    const QImage normal = drawPrimitive(QStyle::PE_IndicatorArrowDown, option);
    int painted = 0;
    for (int y = 0; y < r.height(); ++y) {
        for (int x = 0; x < r.width(); ++x) {
            const QRgb pixel = normal.pixel(x, y);
            if (qAlpha(pixel) == 0) {
                continue;
            }
            ++painted;
            EXPECT_TRUE(x >= 3 && x <= 12) << x << "," << y;
            EXPECT_EQ(grey(pixel), 85) << x << "," << y;
        }
    }
    // Without a lower bound an empty image would pass, since the loop skips transparent pixels.
    EXPECT_GT(painted, 10);

    option.state |= QStyle::State_MouseOver;
    const QImage hovered = drawPrimitive(QStyle::PE_IndicatorArrowDown, option);
    EXPECT_EQ(grey(hovered.pixel(7, 4)), 255);
    // The state is part of the cache key. If it were not, this second call would be served the
    // arrow cached for the normal state.
    EXPECT_EQ(hovered.pixel(7, 4) == normal.pixel(7, 4), false);

    // A side of one pixel leaves no room for an arrow. Width and height are tried separately
    // because the shorter one decides.
    option.rect = QRect(0, 0, 1, 10);
    EXPECT_TRUE(untouched(drawPrimitive(QStyle::PE_IndicatorArrowDown, option)));
    option.rect = QRect(0, 0, 10, 1);
    EXPECT_TRUE(untouched(drawPrimitive(QStyle::PE_IndicatorArrowLeft, option)));
}

TEST_F(KestoPrimitives, ToolArrowIsACornerWedgeWithAShadowEdge)
{
    // KestoStyle's own shadow and base are the same grey; this folder tells them apart.
    KestoStyle style;
    // The path has to be set before the first paint so that the colours checked below come from
    // this folder's palette. The style is passed to each call and is never made the application
    // style.
    style.setProperty("ResourcePath", QStringLiteral(":/ArrowTestStyle/"));
    QWidget tool;
    tool.setProperty("kestoShape", QStringLiteral("ToolType"));
    const auto option = optionOf<QStyleOption>(QRect(0, 0, 16, 16));
    const QImage image = drawPrimitive(QStyle::PE_IndicatorArrowDown, option, &tool, &style);

    // n = 16: the wedge (3, 13), (13, 3), (13, 13) moved by -1 onto the centre (7, 7).
    int shadow = 0;
    int base = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0) {
                continue;
            }
            // After the move the corners are (2, 12), (12, 2) and (12, 12). The slanted edge is
            // then the line x + y = 14, and no pixel may lie beyond row or column 12.
            EXPECT_GE(x + y, 14) << x << "," << y;
            EXPECT_LE(std::max(x, y), 12) << x << "," << y;
            // Only two exact opaque colours are accepted, so the arrow must be drawn without
            // antialiasing: a blended edge pixel would end up in the stray colour branch.
            if (pixel == qRgb(0, 0, 200)) {
                ++shadow;
                EXPECT_EQ(x + y, 14) << x << "," << y;
            } else if (pixel == qRgb(200, 0, 0)) {
                ++base;
            } else {
                ADD_FAILURE() << "stray colour at " << x << "," << y;
            }
        }
    }
    // The slanted edge runs from (2, 12) to (12, 2), one pixel per column, which makes 11.
    EXPECT_EQ(shadow, 11);
    // The wedge inside the slanted edge holds at most 55 pixels. The loose bound only demands a
    // real fill and does not depend on how the painter treats the border of a polygon.
    EXPECT_GT(base, 20);

    // Hovered tool arrows have no shadow edge.
    auto hovered = option;
    hovered.state |= QStyle::State_MouseOver;
    const QImage lit = drawPrimitive(QStyle::PE_IndicatorArrowDown, hovered, &tool, &style);
    // The pixel (11, 11) is well inside the wedge, 22 against the edge's 14, where the normal
    // arrow has the base colour.
    EXPECT_EQ(lit.pixel(11, 11), qRgb(0, 200, 0));
}

TEST_F(KestoPrimitives, ArrowCacheKeepsStylesApart)
{
    // Starting from an empty cache guarantees that the entry looked up at the end was stored by
    // this test.
    QPixmapCache::clear();
    auto option = optionOf<QStyleOption>(QRect(0, 0, 16, 16));
    DarkStyle dark;
    const QImage kesto = drawPrimitive(QStyle::PE_IndicatorArrowUp, option);
    // Same option, element and size as the call before. Only the style class differs, so a key
    // without the class name would return the first style's arrow here.
    const QImage darkArrow = drawPrimitive(QStyle::PE_IndicatorArrowUp, option, nullptr, &dark);
    EXPECT_EQ(grey(kesto.pixel(7, 7)), 85);
    EXPECT_EQ(grey(darkArrow.pixel(7, 7)), 118);

    // The key is rebuilt exactly as the style writes it: class name, state, element, side length
    // and palette key. A change to the key format in the style must be repeated here or the lookup
    // fails.
    const QString key = QString::asprintf("$kesto_ia-Kesto::Style::DarkStyle-%d-%d-16-%lld0",
                                          int(option.state), int(QStyle::PE_IndicatorArrowUp),
                                          option.palette.cacheKey());
    QPixmap cached;
    EXPECT_TRUE(QPixmapCache::find(key, &cached));
}

// ---------------------------------------------------------------------------------------
// Frames and panels

TEST_F(KestoPrimitives, FrameLineWidthIsScaledAndRounded)
{
    auto frame = optionOf<QStyleOptionFrame>(QRect(0, 0, 20, 20));
    // Zero and negative widths must both draw nothing rather than fall back to a one pixel line.
    frame.lineWidth = 0;
    EXPECT_TRUE(untouched(drawPrimitive(QStyle::PE_Frame, frame)));
    frame.lineWidth = -3;
    EXPECT_TRUE(untouched(drawPrimitive(QStyle::PE_Frame, frame)));

    KestoStyleTestAccess::setStyleScale(1.5);
    frame.lineWidth = 1;
    // A width of 1 at scale 1.5 is 1.5 and rounds to 2. Pixels 0 and 1 are therefore frame and
    // pixel 2 is clear, and on the far side of the 20 pixel rect the frame starts at 18.
    const QImage image = drawPrimitive(QStyle::PE_Frame, frame);
    EXPECT_EQ(grey(image.pixel(0, 0)), 125);
    EXPECT_EQ(grey(image.pixel(1, 1)), 125);
    EXPECT_EQ(grey(image.pixel(18, 18)), 125);
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 0);
    // The frame primitive has no fill, so the middle stays transparent.
    EXPECT_EQ(qAlpha(image.pixel(10, 10)), 0);
}

TEST_F(KestoPrimitives, LineEditPanelInsideASpinBoxDrawsNothing)
{
    QSpinBox spin;
    // This is the editor the spin box creates for itself. Being its child is what the style can
    // tell it apart by, as the option is the same one used for the free-standing line edit below.
    auto* edit = spin.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    auto frame = optionOf<QStyleOptionFrame>(QRect(0, 0, 30, 20));
    frame.lineWidth = 1;
    EXPECT_TRUE(untouched(drawPrimitive(QStyle::PE_PanelLineEdit, frame, edit)));

    QLineEdit alone;
    const QImage image = drawPrimitive(QStyle::PE_PanelLineEdit, frame, &alone);
    EXPECT_EQ(grey(image.pixel(0, 0)), 125);
    EXPECT_EQ(grey(image.pixel(15, 10)), 246);
}

TEST_F(KestoPrimitives, BranchPlusAndMinusDifferOnlyInTheVerticalStroke)
{
    const QRect r(0, 0, 21, 21);
    auto closed = optionOf<QStyleOption>(r, E | QStyle::State_Children);
    auto open = closed;
    // State_Open is the only difference between the two options, so every differing pixel comes
    // from it.
    open.state |= QStyle::State_Open;
    const QImage plus = drawPrimitive(QStyle::PE_IndicatorBranch, closed);
    const QImage minus = drawPrimitive(QStyle::PE_IndicatorBranch, open);
    // c = (10, 10), d = 3, e = 2: the stroke is column 11 from row 9 to 13.
    int differing = 0;
    for (int y = 0; y < r.height(); ++y) {
        for (int x = 0; x < r.width(); ++x) {
            if (plus.pixel(x, y) != minus.pixel(x, y)) {
                ++differing;
                EXPECT_EQ(x, 11) << y;
                EXPECT_TRUE(y >= 9 && y <= 13) << y;
            }
        }
    }
    EXPECT_EQ(differing, 4); // row 11 is the minus sign in both
}

TEST_F(KestoPrimitives, ToolButtonPanelsByShape)
{
    QToolButton button;
    button.setProperty("kestoShape", QStringLiteral("ToolButton"));
    auto option = optionOf<QStyleOptionToolButton>(QRect(0, 0, 20, 20), E | H | O);
    const QImage image = drawPrimitive(QStyle::PE_PanelButtonTool, option, &button);
    // The panel for this shape is inset by one pixel: the corner stays transparent and the frame
    // begins at (1, 1).
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(grey(image.pixel(1, 1)), 125);
    EXPECT_EQ(image.pixel(10, 10), qRgb(185, 185, 188));
    // The check above pins the number, this one pins where it comes from. With a window grey of
    // 230, 70 percent of it plus 30 percent of (81, 81, 91) gives 185.3 and 188.3, which is (185,
    // 185, 188).
    EXPECT_EQ(image.pixel(10, 10),
              mixColors(QApplication::palette().color(QPalette::Window), QColor(81, 81, 91), 70).rgb());

    // A child without a shape takes its parent's.
    QWidget parent;
    parent.setProperty("kestoShape", QStringLiteral("ToolButton"));
    auto* child = new QToolButton(&parent);
    // Comparing whole images shows that the inherited shape gives the same inset, frame and fill
    // as the button's own property.
    EXPECT_EQ(drawPrimitive(QStyle::PE_PanelButtonTool, option, child), image);

    // Any other shape: hovered fills with the highlight.
    QToolButton plain;
    // State_On is dropped so that the fill is caused by hovering alone. Unlike the shape above,
    // this fill covers the corner pixel too.
    option.state = E | H | QStyle::State_AutoRaise;
    EXPECT_EQ(drawPrimitive(QStyle::PE_PanelButtonTool, option, &plain).pixel(0, 0),
              qRgb(81, 81, 91));
}

TEST_F(KestoPrimitives, CommandButtonPanelLightensWhenHovered)
{
    auto option = optionOf<QStyleOptionButton>(QRect(0, 0, 20, 20), E | H);
    const QColor button = option.palette.color(QPalette::Button);
    // The middle is sampled to stay clear of the frame. The expected colour is computed from the
    // option's own palette, so the test does not depend on the actual button grey.
    EXPECT_EQ(drawPrimitive(QStyle::PE_PanelButtonCommand, option).pixel(10, 10),
              button.lighter(110).rgb());
    option.state = E;
    EXPECT_EQ(drawPrimitive(QStyle::PE_PanelButtonCommand, option).pixel(10, 10), button.rgb());
    EXPECT_EQ(grey(drawPrimitive(QStyle::PE_PanelButtonCommand, option).pixel(0, 0)), 125);
}

// Whether some pixel of image is colour.
bool shows(const QImage& image, QRgb colour)
{
    // The comparison is exact and includes alpha. A blended or half transparent pixel does not
    // count, and an image without pixels gives false.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

// The two paints that use a grip skin: a tool-bar handle and a splitter.
QImage paintToolBarHandle(const QStyleOption& o)
{
    return drawPrimitive(QStyle::PE_IndicatorToolBarHandle, o);
}

QImage paintSplitter(const QStyleOption& o)
{
    // A splitter is a control element, so it cannot go through drawPrimitive() above. It is
    // painted by whatever style is installed, which is why the rows below switch the application
    // style instead of passing one.
    return draw(o.rect.size(), [&](QPainter* p) { installed()->drawControl(QStyle::CE_Splitter, &o, p); });
}

// Used where the test installs its own style. The rows below pair the same functions with a style
// name.
QImage (*const kGripPaints[])(const QStyleOption&) = {paintToolBarHandle, paintSplitter};

struct GripRow
{
    // Shown with any failure inside the row, since all rows share the same checks.
    const char* label;
    const char* style; // the application style for the row
    QImage (*paint)(const QStyleOption&);
};

// ModernStyle has no grip skins of its own: its splitter dots always come from the
// built-in KestoStyle image.
const GripRow kGripRows[] = {
    {"KestoStyle tool-bar handle", "KestoStyle", paintToolBarHandle},
    {"KestoStyle splitter", "KestoStyle", paintSplitter},
    {"ModernStyle splitter", "ModernStyle", paintSplitter},
};

// The grips of tool-bar handles and splitters are decoded once per path and scale; each
// paint still recolours them for its own palette.
TEST_F(KestoPrimitives, GripSkinsAreDecodedOncePerPathAndScale)
{
    for (const GripRow& row : kGripRows) {
        SCOPED_TRACE(row.label);
        const ScopedStyle style(row.style);
        auto option = optionOf<QStyleOption>(QRect(0, 0, 12, 40), E | QStyle::State_Horizontal);
        const QImage first = row.paint(option);
        // The counter runs on across rows and tests, so only differences from this value mean
        // anything. It is read after the first paint, when the image is already decoded.
        const int decodes = KestoStyleTestAccess::gripDecodes();
        EXPECT_EQ(row.paint(option), first);
        auto other = option;
        other.palette.setColor(QPalette::Light, QColor(200, 0, 0));
        // The result changes with the palette while the decode count checked below does not, so
        // recolouring must start from the kept image.
        EXPECT_NE(row.paint(other), first);
        // Going back to the first palette must give the first picture again, which fails if
        // recolouring altered the kept image itself.
        EXPECT_EQ(row.paint(option), first);
        EXPECT_EQ(KestoStyleTestAccess::gripDecodes(), decodes);

        KestoStyleTestAccess::setStyleScale(2.0);
        row.paint(option);
        row.paint(option);
        // Two paints at the new scale cost one decode between them.
        EXPECT_EQ(KestoStyleTestAccess::gripDecodes(), decodes + 1);
        KestoStyleTestAccess::setStyleScale(1.0);
        // The image for scale 1 must have survived the one for scale 2, so the decode count stays
        // put. This also leaves the scale at 1 for the next row.
        EXPECT_EQ(row.paint(option), first);
        EXPECT_EQ(KestoStyleTestAccess::gripDecodes(), decodes + 1);
    }
}

// A bundle registered in place of the style resources serves its own grips, and with
// neither registered there is no grip, though both paints were served from the kept image
// before: the kept image follows the resources without a style change, both the style's
// own image and the built-in one that stands in for it.
TEST_F(KestoPrimitives, GripSkinsFollowTheRegisteredResources)
{
    const QString swap = QStringLiteral(VYRO_GRIP_SWAP_RCC);
    // Puts the style resources back however a row ends, before the row's style goes.
    struct Restore
    {
        QString swap;
        ~Restore()
        {
            // When a row runs to its end the bundle is already unregistered and this call just
            // returns false. It comes first so that the bundle cannot answer the probe on the next
            // line.
            QResource::unregisterResource(swap);
            // The palette file serves as a probe for the style resources. They are missing here
            // only if a failed ASSERT left the row between the cleanup and the matching init call.
            if (!QResource(QStringLiteral(":/Styles/KestoStyle/Standard.palette")).isValid()) {
                qInitResources_styles();
            }
        }
    };

    const QRgb green = qRgb(0, 255, 0);
    for (const GripRow& row : kGripRows) {
        SCOPED_TRACE(row.label);
        const ScopedStyle style(row.style);
        // Locals are destroyed in reverse order, so this must stay below the ScopedStyle: the
        // resources are back before the previous style is put in place.
        const Restore restore{swap};
        const auto option = optionOf<QStyleOption>(QRect(0, 0, 12, 40), E | QStyle::State_Horizontal);
        const QImage own = row.paint(option);
        // Green marks the swapped bundle in the checks below, so the row is pointless if the
        // normal grip already contains it.
        ASSERT_FALSE(shows(own, green));

        qCleanupResources_styles();
        // No style is installed and no cache cleared between here and the paint. The style has to
        // notice by itself that the resources changed.
        ASSERT_TRUE(QResource::registerResource(swap));
        const QImage swapped = row.paint(option);
        EXPECT_TRUE(shows(swapped, green)) << "the grip kept from the unregistered bundle was drawn";
        const int decodes = KestoStyleTestAccess::gripDecodes();
        EXPECT_EQ(row.paint(option), swapped);
        // Following the resources must not mean decoding on each paint: while the registration
        // stays the same, the new image is kept as well.
        EXPECT_EQ(KestoStyleTestAccess::gripDecodes(), decodes);

        ASSERT_TRUE(QResource::unregisterResource(swap));
        const QImage gone = row.paint(option);
        EXPECT_FALSE(shows(gone, green)) << "the grip kept from the unregistered bundle was drawn";
        // Two stale images are possible at this point, the swapped one and the original one, and
        // each needs its own check.
        EXPECT_TRUE(gone != own) << "the grip kept from the unregistered bundle was drawn";

        qInitResources_styles();
        EXPECT_EQ(row.paint(option), own);
    }
}

// A style folder outside the resource tree is not read again by a paint; a file changed
// there shows once the application style changes.
TEST_F(KestoPrimitives, GripSkinsAreReadAgainWhenTheApplicationStyleChanges)
{
    struct Restore
    {
        // Runs on every way out, including a failed ASSERT, so that later tests do not paint with
        // a style that reads from the temporary folder.
        ~Restore() { applyStyle(createStyle(QStringLiteral("KestoStyle")), 1.0); }
    } restore;

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("skin")));
    // Only the two palettes are copied, and the grips are written later by saveGrips().
    for (const char* palette : {"Standard.palette", "Extended.palette"}) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(":/Styles/KestoStyle/") + QLatin1String(palette),
                                folder.filePath(QLatin1String(palette))));
    }
    const auto install = [&folder] {
        QStyle* style = createStyle(QStringLiteral("KestoStyle"));
        // The path is used as a prefix, hence the trailing slash. It is set before the style is
        // installed so that the application never uses the style with its default folder.
        style->setProperty("ResourcePath", folder.path() + QLatin1Char('/'));
        // The application takes ownership of the style and drops the previous one, so nothing is
        // deleted here.
        QApplication::setStyle(style);
    };
    // A failed ASSERT inside this lambda returns from the lambda only; the test itself goes on.
    const auto saveGrips = [&folder](QRgb colour) {
        const std::pair<const char*, int> grips[] = {{"toolbar-handle.png", 6}, {"toolbar-handle-simple.png", 3}};
        for (const auto& [name, side] : grips) {
            QImage grip(side, side, QImage::Format_ARGB32);
            // One solid colour fills the whole image. The test relies on it coming through the
            // palette recolouring unchanged, so that shows() can find the exact value.
            grip.fill(colour);
            ASSERT_TRUE(grip.save(folder.filePath(QStringLiteral("skin/") + QLatin1String(name))));
        }
    };

    const QRgb green = qRgb(0, 255, 0);
    const QRgb red = qRgb(255, 0, 0);
    for (const auto& paint : kGripPaints) {
        const auto option = optionOf<QStyleOption>(QRect(0, 0, 12, 40), E | QStyle::State_Horizontal);
        saveGrips(green);
        install();
        EXPECT_TRUE(shows(paint(option), green));

        saveGrips(red);
        const int decodes = KestoStyleTestAccess::gripDecodes();
        // The file on disk is red by now, so green proves that the paint used the kept image, and
        // the unchanged decode count confirms it.
        EXPECT_TRUE(shows(paint(option), green));
        EXPECT_EQ(KestoStyleTestAccess::gripDecodes(), decodes);

        // The folder path is the same as before. Only the change of application style can make the
        // grip be read again.
        install();
        EXPECT_TRUE(shows(paint(option), red)) << "the grip kept from the previous style was drawn";
    }
}

TEST_F(KestoPrimitives, ToolBarGripShowsTheLightColour)
{
    auto option = optionOf<QStyleOption>(QRect(0, 0, 12, 40), E | QStyle::State_Horizontal);
    const QImage image = drawPrimitive(QStyle::PE_IndicatorToolBarHandle, option);
    int light = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The comparison yields 0 or 1, so this counts the pixels that have the palette's
            // light grey.
            light += grey(image.pixel(x, y)) == 245;
        }
    }
    EXPECT_GT(light, 0);
    EXPECT_EQ(grey(image.pixel(0, 0)), 230); // the background
}

TEST_F(KestoPrimitives, TriangularTabFramesShowTheirEdgesByShape)
{
    auto frame = optionOf<QStyleOptionTabWidgetFrame>(QRect(0, 0, 30, 20));
    frame.shape = QTabBar::TriangularNorth;
    QWidget none;
    none.setProperty("kestoShape", QStringLiteral("BorderNone"));
    const QImage tabSide = drawPrimitive(QStyle::PE_FrameTabWidget, frame, &none);
    // With BorderNone only the edge next to the tabs is drawn. For TriangularNorth that is the top
    // row, while the left and bottom edges keep the background grey.
    EXPECT_EQ(grey(tabSide.pixel(5, 0)), 85);
    EXPECT_EQ(grey(tabSide.pixel(0, 5)), 230);
    EXPECT_EQ(grey(tabSide.pixel(5, 19)), 230);

    QWidget plain;
    plain.setContentsMargins(0, 0, 0, 0);
    frame.shape = QTabBar::TriangularSouth;
    const QImage outlined = drawPrimitive(QStyle::PE_FrameTabWidget, frame, &plain);
    // Without that shape the outline goes round the frame, so the left edge, which was background
    // above, is now dark.
    EXPECT_EQ(grey(outlined.pixel(0, 5)), 85);
    EXPECT_EQ(grey(outlined.pixel(5, 18)), 85); // the bottom edge one pixel up
    EXPECT_EQ(grey(outlined.pixel(5, 19)), 230);
}

TEST_F(KestoPrimitives, ItemViewRowsFillSelectedAndAlternateRows)
{
    auto row = optionOf<QStyleOptionViewItem>(QRect(0, 0, 10, 10), E | QStyle::State_Active);
    EXPECT_TRUE(untouched(drawPrimitive(QStyle::PE_PanelItemViewRow, row)));
    row.features = QStyleOptionViewItem::Alternate;
    EXPECT_EQ(grey(drawPrimitive(QStyle::PE_PanelItemViewRow, row).pixel(5, 5)), 224);
    // The Alternate feature is still set, so this also shows that the selection colour wins over
    // the alternate one.
    row.state |= QStyle::State_Selected;
    EXPECT_EQ(grey(drawPrimitive(QStyle::PE_PanelItemViewRow, row).pixel(5, 5)), 174);
}

// ---------------------------------------------------------------------------------------
// Custom primitives

TEST_F(KestoPrimitives, CustomPrimitivesDrawOnlyWithTheirOptionType)
{
    const QRect r(0, 0, 20, 20);
    const auto view = optionOf<QStyleOptionViewItem>(r);
    const auto frame = optionOf<QStyleOptionFrame>(r);
    const auto tool = optionOf<QStyleOptionToolButton>(r);
    auto arrow = optionOf<ArrowToolButtonOption>(r);
    // A triangle pointing right. The pixel (6, 10) checked below lies inside it, on the row of its
    // tip.
    arrow.arrow << QPoint(2, 2) << QPoint(17, 10) << QPoint(2, 17);
    const auto plain = optionOf<QStyleOption>(r);

    EXPECT_EQ(grey(drawPrimitive(CustomPrimitive::ViewItemBase, view).pixel(10, 10)), 246);
    EXPECT_EQ(grey(drawPrimitive(CustomPrimitive::NewsItemBackground, frame).pixel(10, 10)), 245);
    const QImage outline = drawPrimitive(CustomPrimitive::ToolButtonOutline, tool);
    EXPECT_EQ(grey(outline.pixel(0, 0)), 125);
    EXPECT_EQ(grey(outline.pixel(19, 19)), 125);
    EXPECT_EQ(qAlpha(outline.pixel(10, 10)), 0);
    const QRgb highlight = drawPrimitive(CustomPrimitive::ToolButtonHighlight, tool).pixel(10, 10);
    // The highlight is about half transparent. The tolerance of one on alpha and colour absorbs
    // rounding where pixels are stored premultiplied.
    EXPECT_NEAR(qAlpha(highlight), 128, 1);
    EXPECT_NEAR(qRed(highlight), 81, 1);
    EXPECT_NEAR(qBlue(highlight), 91, 1);
    EXPECT_EQ(grey(drawPrimitive(CustomPrimitive::ToolButtonArrow, arrow).pixel(6, 10)), 85);
    // This primitive draws nothing even with a frame option, unlike the ones above with theirs.
    EXPECT_TRUE(untouched(drawPrimitive(CustomPrimitive::FloatingDockFrame, frame)));

    // A plain tool button option is not the arrow option.
    EXPECT_TRUE(untouched(drawPrimitive(CustomPrimitive::ToolButtonArrow, tool)));
    // Runs over the whole custom range, from ViewItemBase at 1 to FloatingDockFrame at 6, with an
    // option that carries only the basic fields.
    for (int n = 1; n <= 6; ++n) {
        const auto element = QStyle::PrimitiveElement(QStyle::PE_CustomBase + n);
        EXPECT_TRUE(untouched(drawPrimitive(element, plain))) << n;
    }
    EXPECT_TRUE(untouched(drawPrimitive(CustomPrimitive::ViewItemBase, frame)));
    EXPECT_TRUE(untouched(drawPrimitive(CustomPrimitive::NewsItemBackground, view)));
}

TEST_F(KestoPrimitives, CustomNumbersAreFixed)
{
    // The values are compared as unsigned because those starting with 0xF do not fit a signed 32
    // bit int. Primitives count from 0x0F000000, metrics and control elements from 0xF0000000,
    // following Qt's own custom bases.
    EXPECT_EQ(unsigned(CustomPrimitive::ViewItemBase), 0x0F000001u);
    EXPECT_EQ(unsigned(CustomPrimitive::FloatingDockFrame), 0x0F000006u);
    EXPECT_EQ(unsigned(CustomMetric::SliderTrackThickness), 0xF000001Cu);
    EXPECT_EQ(unsigned(CustomElement::SmallAux), 0xF000000Au);
    EXPECT_EQ(int(ArrowToolButtonOption::Type), int(QStyleOption::SO_ToolButton));
    EXPECT_EQ(int(FlagComplexOption::Type), int(QStyleOption::SO_ComplexCustomBase) + 1);
    FlagComplexOption flag;
    // The cast to QStyleOptionComplex accepts type numbers above SO_Complex. This would fail if
    // the custom type were moved below that range.
    EXPECT_EQ(qstyleoption_cast<const QStyleOptionComplex*>(&flag), &flag);
}

// ---------------------------------------------------------------------------------------
// Missing resources

TEST_F(KestoPrimitives, AFolderWithoutSkinsFallsBackToTheKestoStyleSkins)
{
    KestoStyle style;
    style.setProperty("ResourcePath", QStringLiteral(":/none/"));
    const auto box = optionOf<QStyleOptionButton>(QRect(0, 0, 12, 12), E | O);
    // The expected skin comes from the installed style, so equality means the fallback gives the
    // same skin as the built-in folder.
    EXPECT_EQ(drawPrimitive(QStyle::PE_IndicatorCheckBox, box, nullptr, &style),
              skinAt("skin/checkbox-checked.svg", QPoint(0, 0), QSize(12, 12)));
    EXPECT_EQ(style.pixelMetric(QStyle::PM_SizeGripSize), 16);
}

TEST_F(KestoPrimitives, WithoutTheStyleResourcesNothingIsDrawn)
{
    auto* style = qobject_cast<KestoStyle*>(installed());
    // Has to happen while the resources are still registered, because afterwards there is no
    // palette file to load.
    style->extendedPalette(); // keep the loaded palette
    // Skins drawn by earlier tests may still be cached and would be served even without the
    // resources.
    QPixmapCache::clear();
    qCleanupResources_styles();

    QPixmap skin;
    EXPECT_FALSE(style->skinPixmap("skin/checkbox-normal.svg", skin));
    const auto box = optionOf<QStyleOptionButton>(QRect(0, 0, 12, 12), E);
    EXPECT_TRUE(untouched(drawPrimitive(QStyle::PE_IndicatorCheckBox, box)));
    EXPECT_TRUE(untouched(drawPrimitive(QStyle::PE_IndicatorRadioButton, box)));
    // The indicator size is taken from the skin itself, so without one the metric is 0 rather than
    // a default.
    EXPECT_EQ(style->pixelMetric(QStyle::PM_IndicatorWidth), 0);

    auto handle = optionOf<QStyleOption>(QRect(0, 0, 12, 40), E | QStyle::State_Horizontal);
    EXPECT_TRUE(untouched(drawPrimitive(QStyle::PE_IndicatorToolBarHandle, handle)));

    // The resources must be back before the test ends, as later tests in the same process need
    // them. The checks above are all EXPECT, which never returns early, so this line is reached
    // even when one fails.
    qInitResources_styles();
    // Clears anything cached during the gap, so that the last check has to load the skin again.
    QPixmapCache::clear();
    EXPECT_TRUE(style->skinPixmap("skin/checkbox-normal.svg", skin));
}

} // namespace
