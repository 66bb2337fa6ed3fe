#pragma once

// A combo's label as the combo's size hint leaves room for it, read from grabs of a real
// QComboBox: the label is what its text adds to the same combo without text, the arrow what
// a caller's way of taking the arrow away removes. Shared by the checks of every look that
// a label at the size hint is neither cut off nor drawn under the arrow.

#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

// The bounding box of the pixels in which two pictures of the same size differ.
inline QRect differingPixels(const QImage& a, const QImage& b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

struct ComboLabelShots
{
    QImage labelled;         // the combo with its text, at its size hint
    QRect label;             // the label's pixels at the size hint
    QRect arrow;             // the arrow's pixels at the size hint
    int roomyLabelWidth = 0; // the label's width in the same combo 100 pixels wider
};

// `grabWithoutArrow` grabs the given combo, empty and at its size hint, with its arrow taken
// away; it leaves the combo as it found it.
inline ComboLabelShots comboLabelShots(const QString& text,
                                       const std::function<QImage(QComboBox&)>& grabWithoutArrow,
                                       bool frame = true)
{
    QComboBox box;
    box.setFrame(frame);
    QPalette palette = box.palette();
    palette.setColor(QPalette::Text, QColor(255, 0, 0));
    box.setPalette(palette);
    box.addItem(text);
    box.ensurePolished();
    const QSize hint = box.sizeHint();
    box.resize(hint);
    ComboLabelShots shots;
    shots.labelled = box.grab().toImage();
    // Wider by an even number, so that a centred label lands on the same sub-pixel.
    box.resize(hint.width() + 100, hint.height());
    const QImage roomy = box.grab().toImage();
    box.setItemText(0, QString());
    const QImage roomyEmpty = box.grab().toImage();
    box.resize(hint);
    const QImage empty = box.grab().toImage();
    shots.label = differingPixels(shots.labelled, empty);
    shots.arrow = differingPixels(empty, grabWithoutArrow(box));
    shots.roomyLabelWidth = differingPixels(roomy, roomyEmpty).width();
    return shots;
}

// The label ends before the arrow, with a clear column between the two, and is as wide as in
// the roomy combo: none of it is cut off by the edit field.
inline void expectWholeLabelBeforeTheArrow(const ComboLabelShots& shots)
{
    ASSERT_FALSE(shots.label.isEmpty());
    ASSERT_FALSE(shots.arrow.isEmpty());
    EXPECT_LT(shots.label.right() + 1, shots.arrow.left())
        << "label ends at " << shots.label.right();
    EXPECT_EQ(shots.label.width(), shots.roomyLabelWidth);
}
