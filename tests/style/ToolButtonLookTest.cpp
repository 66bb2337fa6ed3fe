// Tool buttons as every scaled style draws them: the text of an icon button against its icon,
// and the icon of a plain button against its menu arrow. Buttons are real QToolButtons, most
// of them made from an action as a tool bar makes them; the checks compare images of the
// same button drawn two ways rather than colours that restate the drawing code.

#include "KestoStyleTestAccess.h"
#include "TestApplication.h"

#include "style/StyleFactory.h"
#include "style/UiScale.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace Kesto::Style;

namespace {

const QRgb kSentinel = qRgb(255, 0, 255);
const QColor kIconColour(0, 200, 120);

const char* const kScaledStyles[] = {"KestoStyle", "MidStyle", "DarkStyle",
                                     "ModernStyle", "ModernGray", "ModernDarkShadow",
                                     "ModernLightShadow", "ModernMidShadow"};

// Installs the style, then reaches the scale through the test seam: the offscreen screen
// would cap a real scale at 1.
void install(const char* name, double scale)
{
    applyStyle(createStyle(QString::fromLatin1(name)), 1.0);
    KestoStyleTestAccess::setStyleScale(scale);
}

class ToolButtonLook : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { testApplication(); }
    void TearDown() override { KestoStyleTestAccess::setStyleScale(1.0); }
};

// An icon of one colour found nowhere else in the drawings.
QIcon solidIcon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(kIconColour);
    return QIcon(pixmap);
}

int iconPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) == kIconColour.rgb() ? 1 : 0;
        }
    }
    return count;
}

// A button made from an action, whose style option is the one its own paint event draws.
class ActionButton : public QToolButton
{
public:
    ActionButton(const QString& shape, const QString& text, const QIcon& icon = solidIcon())
        : action(icon, text)
    {
        if (!shape.isEmpty()) {
            setProperty("kestoShape", shape);
        }
        setDefaultAction(&action);
    }

    QStyleOptionToolButton option() const
    {
        QStyleOptionToolButton option;
        initStyleOption(&option);
        return option;
    }

    QImage draw(const QStyleOptionToolButton& option) const
    {
        QImage image(option.rect.size(), QImage::Format_ARGB32);
        image.fill(kSentinel);
        QPainter painter(&image);
        style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, this);
        return image;
    }

    QImage draw() const { return draw(option()); }

    QAction action;
};

// A button made from an action stays icon-only, yet carries the action's text: the icon
// buttons of the Modern styles show the icon alone, whatever the text. An icon that is there
// but draws nothing leaves the button as bare as no icon would, so then the text shows.
TEST_F(ToolButtonLook, IconOnlyIconButtonsShowNoText)
{
    // Icons that are not null, so that Qt leaves the button icon-only, but that draw nothing:
    // a file that is not there, and one that is there, announced at a size, but undecodable.
    // Each button gets an icon of its own: an icon forgets a file that failed to load, so
    // only its first paint meets the announced size.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString missing = folder.filePath(QStringLiteral("missing.png"));
    const QString broken = folder.filePath(QStringLiteral("broken.bmp"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BMnot the rest of a bitmap");
    }
    const struct
    {
        const char* name;
        std::function<QIcon()> make;
    } undrawable[] = {{"missing file", [&] { return QIcon(missing); }},
                      {"undecodable file", [&] {
                           QIcon icon;
                           icon.addFile(broken, QSize(16, 16));
                           return icon;
                       }}};

    // The Modern styles, and whether a rounded button is one of their icon buttons; where it
    // is not, Qt's own drawing of a plain tool button shows an icon-only button's icon alone.
    const struct
    {
        const char* name;
        bool rounded;
    } styles[] = {{"ModernStyle", false},     {"ModernGray", false},
                  {"ModernDarkShadow", true}, {"ModernLightShadow", true},
                  {"ModernMidShadow", true}};
    const char* const shapes[] = {"None", "ToolType", "ToolButton", "AboutButton",
                                  "RoundedToolButton"};
    for (const auto& style : styles) {
        install(style.name, 1.0);
        for (const char* shape : shapes) {
            SCOPED_TRACE(std::string(style.name) + " " + shape);
            ActionButton open(QString::fromLatin1(shape), QStringLiteral("Open"));
            ActionButton blank(QString::fromLatin1(shape), QString());
            // Room for the whole text, so that any of it would show.
            open.resize(40, 40);
            blank.resize(40, 40);
            ASSERT_EQ(open.option().toolButtonStyle, Qt::ToolButtonIconOnly);
            ASSERT_EQ(open.option().text, QStringLiteral("Open"));
            const QImage withText = open.draw();
            EXPECT_GT(iconPixels(withText), 0);
            EXPECT_TRUE(withText == blank.draw()) << "the text shows";

            if (qstrcmp(shape, "RoundedToolButton") == 0 && !style.rounded) {
                continue;
            }
            for (const auto& icon : undrawable) {
                SCOPED_TRACE(icon.name);
                ActionButton a(QString::fromLatin1(shape), QStringLiteral("Open"), icon.make());
                ActionButton b(QString::fromLatin1(shape), QStringLiteral("Save"), icon.make());
                a.resize(40, 40);
                b.resize(40, 40);
                ASSERT_EQ(a.option().toolButtonStyle, Qt::ToolButtonIconOnly);
                ASSERT_FALSE(a.option().icon.isNull());
                const QImage first = a.draw();
                EXPECT_FALSE(first == b.draw()) << "the text is missing";
                // Drawn again once the icon has given up on its file, the button looks the same.
                EXPECT_TRUE(first == a.draw()) << "the second paint differs";
            }
        }
    }
}

// A rounded button is as large as a plain tool button with its icon and text, and shows
// both side by side or one under the other: the text never lands on the icon.
TEST_F(ToolButtonLook, RoundedButtonsLayTextBesideOrUnderTheIcon)
{
    struct Row
    {
        Qt::ToolButtonStyle buttonStyle;
        Qt::LayoutDirection direction;
    };
    const Row rows[] = {{Qt::ToolButtonTextBesideIcon, Qt::LeftToRight},
                        {Qt::ToolButtonTextBesideIcon, Qt::RightToLeft},
                        {Qt::ToolButtonTextUnderIcon, Qt::LeftToRight},
                        {Qt::ToolButtonIconOnly, Qt::LeftToRight}};
    for (const char* style : {"ModernDarkShadow", "ModernLightShadow", "ModernMidShadow"}) {
        for (const double scale : {1.0, 2.0}) {
            install(style, scale);
            for (const Row& row : rows) {
                SCOPED_TRACE(testing::Message() << style << " at " << scale << ", button style "
                                                << row.buttonStyle << ", direction " << row.direction);
                ActionButton back(QStringLiteral("RoundedToolButton"), QStringLiteral("Back"));
                back.setToolButtonStyle(row.buttonStyle);
                back.setLayoutDirection(row.direction);
                back.resize(back.sizeHint());
                ActionButton bare(QStringLiteral("RoundedToolButton"), QString());
                bare.setToolButtonStyle(row.buttonStyle);
                bare.setLayoutDirection(row.direction);
                bare.resize(back.size());

                const QStyleOptionToolButton option = back.option();
                const QImage withText = back.draw(option);
                EXPECT_EQ(iconPixels(withText), iconPixels(bare.draw()));
                ASSERT_GT(iconPixels(withText), 0);

                // The same layout with invisible text tells the text's pixels apart.
                QStyleOptionToolButton hidden = option;
                hidden.palette.setColor(QPalette::ButtonText, Qt::transparent);
                const QImage withoutText = back.draw(hidden);
                QRect icon;
                QRect text;
                for (int y = 0; y < withText.height(); ++y) {
                    for (int x = 0; x < withText.width(); ++x) {
                        if (withText.pixel(x, y) == kIconColour.rgb()) {
                            icon |= QRect(x, y, 1, 1);
                        }
                        if (withText.pixel(x, y) != withoutText.pixel(x, y)) {
                            text |= QRect(x, y, 1, 1);
                        }
                    }
                }
                if (row.buttonStyle == Qt::ToolButtonIconOnly) {
                    EXPECT_TRUE(text.isNull());
                    continue;
                }
                ASSERT_FALSE(text.isNull());
                EXPECT_FALSE(text.intersects(icon));
                if (row.buttonStyle == Qt::ToolButtonTextUnderIcon) {
                    EXPECT_GT(text.top(), icon.bottom());
                } else if (row.direction == Qt::LeftToRight) {
                    EXPECT_GT(text.left(), icon.right());
                } else {
                    EXPECT_LT(text.right(), icon.left());
                }
            }
        }
    }
}

// An icon button squeezed below its icon size shrinks its icon to fit rather than spill over
// its neighbours: drawn with room all round, the icon keeps inside the button, as large as the
// button's shorter side allows and centred to the pixel. A button at or above its icon size
// shows the icon at that size.
TEST_F(ToolButtonLook, IconStaysInsideAButtonSmallerThanItsIconSize)
{
    const int iconSide = 24;
    const int margin = 16;
    const QSize buttons[] = {{8, 8},   {12, 30}, {30, 12}, {23, 23}, {23, 40},
                             {24, 24}, {24, 9},  {25, 25}, {40, 24}, {41, 40}};
    // The Modern styles, and whether a rounded button is one of their icon buttons.
    const struct
    {
        const char* name;
        bool rounded;
    } styles[] = {{"ModernStyle", false},
                  {"ModernGray", false},
                  {"ModernDarkShadow", true},
                  {"ModernLightShadow", true},
                  {"ModernMidShadow", true}};
    const char* const shapes[]
        = {"None", "ToolType", "ToolButton", "AboutButton", "RoundedToolButton"};
    for (const auto& style : styles) {
        for (const double scale : {1.0, 2.0}) {
            install(style.name, scale);
            for (const char* shape : shapes) {
                if (qstrcmp(shape, "RoundedToolButton") == 0 && !style.rounded) {
                    continue;
                }
                ActionButton button(QString::fromLatin1(shape), QString());
                button.ensurePolished();
                button.setIconSize(QSize(iconSide, iconSide));
                for (const QSize& size : buttons) {
                    SCOPED_TRACE(testing::Message()
                                 << style.name << " at " << scale << ", " << shape << ", "
                                 << size.width() << "x" << size.height());
                    button.resize(size);
                    QStyleOptionToolButton option = button.option();
                    ASSERT_EQ(option.iconSize, QSize(iconSide, iconSide));
                    ASSERT_EQ(option.toolButtonStyle, Qt::ToolButtonIconOnly);
                    const QRect rect(QPoint(margin, margin), size);
                    option.rect = rect;

                    QImage image(size + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32);
                    image.fill(kSentinel);
                    {
                        QPainter painter(&image);
                        button.style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter,
                                                           &button);
                    }
                    QRect icon;
                    int outside = 0;
                    for (int y = 0; y < image.height(); ++y) {
                        for (int x = 0; x < image.width(); ++x) {
                            if (image.pixel(x, y) == kIconColour.rgb()) {
                                icon |= QRect(x, y, 1, 1);
                                outside += rect.contains(x, y) ? 0 : 1;
                            }
                        }
                    }
                    EXPECT_EQ(outside, 0) << "icon pixels outside the button";
                    if (icon.isNull()) {
                        ADD_FAILURE() << "no icon";
                        continue;
                    }
                    const int side = std::min({iconSide, size.width(), size.height()});
                    EXPECT_EQ(icon.width(), side);
                    EXPECT_EQ(icon.height(), side);
                    // Centred: the gaps on either side differ by a pixel at most.
                    const int left = icon.left() - rect.left();
                    const int right = rect.right() - icon.right();
                    const int top = icon.top() - rect.top();
                    const int bottom = rect.bottom() - icon.bottom();
                    EXPECT_LE(std::abs(left - right), 1) << left << " left, " << right << " right";
                    EXPECT_LE(std::abs(top - bottom), 1) << top << " above, " << bottom << " below";
                }
            }
        }
    }
}

// The icon of a plain button grows with the scale, so that the menu arrow of an instant
// pop-up, which grows too, leaves two thirds of the icon in view or more.
TEST_F(ToolButtonLook, InstantPopupArrowLeavesTheIconInView)
{
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    for (const char* style : kScaledStyles) {
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << style << " at " << scale);
            install(style, scale);
            ActionButton back(QString(), QStringLiteral("Back"));
            back.action.setMenu(&menu);
            back.setPopupMode(QToolButton::InstantPopup);
            back.resize(back.sizeHint());
            const QStyleOptionToolButton option = back.option();
            const int icon = option.iconSize.width() * option.iconSize.height();
            EXPECT_GT(iconPixels(back.draw(option)), icon * 2 / 3) << "of " << icon;
        }
    }
}

} // namespace
