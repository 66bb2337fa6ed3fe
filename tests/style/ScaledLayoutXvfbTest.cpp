// Combo-box popups and the message box at real scales: the probe runs under an X server
// whose DPI gives the automatic scale, opens a popup and shows a box under each style, and
// reports where their contents landed.

#include "XvfbProbe.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct ScaleRow
{
    const char* label;
    int dpi;
    double scale;
};

const ScaleRow kRows[] = {
    {"One", 72, 1.0},
    {"OneAndAHalf", 108, 1.5},
    {"Two", 144, 2.0},
};

class ScaledLayoutOnXvfb : public ::testing::TestWithParam<ScaleRow>
{
};

int number(const QRegularExpressionMatch& match, const char* name)
{
    return match.captured(QLatin1String(name)).toInt();
}

TEST_P(ScaledLayoutOnXvfb, PopupTextsAndMessageBoxIconFit)
{
    const ScaleRow& row = GetParam();
    XvfbProbeResult probe;
    ASSERT_NO_FATAL_FAILURE(runProbeOnXvfb(QStringLiteral(VYRO_SCALED_LAYOUT_PROBE), row.dpi, probe));
    const QStringList lines = probe.output.split(QLatin1Char('\n'));

    static const QRegularExpression combo(QStringLiteral(
        R"(^combo (?<style>\S+) scale=(?<scale>\S+) viewport=(?<viewport>-?\d+) )"
        R"(shown=(?<shownLeft>-?\d+),(?<shownRight>-?\d+) full=(?<fullLeft>-?\d+),(?<fullRight>-?\d+)$)"));
    static const QRegularExpression box(QStringLiteral(
        R"(^box (?<style>\S+) scale=(?<scale>\S+) icon=(?<iconTop>-?\d+),(?<iconBottom>-?\d+) )"
        R"(text=(?<textTop>-?\d+),(?<textBottom>-?\d+)$)"));
    int combos = 0;
    int boxes = 0;
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        if (const QRegularExpressionMatch m = combo.match(line); m.hasMatch()) {
            ++combos;
            EXPECT_DOUBLE_EQ(m.captured(QStringLiteral("scale")).toDouble(), row.scale);
            ASSERT_GE(number(m, "fullLeft"), 0);
            // Not a column of the text is cut or elided...
            EXPECT_EQ(number(m, "shownLeft"), number(m, "fullLeft"));
            EXPECT_EQ(number(m, "shownRight"), number(m, "fullRight"));
            // ...and the label keeps the item's right inset of int(15 s) - 1 pixels.
            const int inset = int(15 * row.scale) - 1;
            EXPECT_LT(number(m, "shownRight"), number(m, "viewport") - inset);
        } else if (const QRegularExpressionMatch m = box.match(line); m.hasMatch()) {
            ++boxes;
            ASSERT_GE(number(m, "iconTop"), 0) << "no icon";
            ASSERT_GE(number(m, "textTop"), 0) << "no text";
            // The icon sits beside the text, not above it: the icon's middle row lies
            // within the text's rows.
            const int iconMiddle = (number(m, "iconTop") + number(m, "iconBottom")) / 2;
            EXPECT_GE(iconMiddle, number(m, "textTop"));
            EXPECT_LE(iconMiddle, number(m, "textBottom"));
        }
    }
    EXPECT_EQ(combos, 3) << probe.output.toStdString() << "\n" << probe.errors.toStdString();
    EXPECT_EQ(boxes, 3) << probe.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, ScaledLayoutOnXvfb, ::testing::ValuesIn(kRows), RowLabel());

} // namespace
