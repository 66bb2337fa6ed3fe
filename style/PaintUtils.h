#pragma once

class QPainter;
class QRect;

namespace Kesto::Style {

// Paints a soft black shadow along the right and bottom sides of a rounded rectangle,
// shifted towards the bottom right; the top and left sides get none. The shadow fades over
// `shadowWidth` pixels and is full inside the corner `radius`. The bottom-right corner
// square reaches into the rectangle at full strength, so the caller paints its panel over
// it afterwards. Only fills are used: the painter's pen, brush and hints stay as they are.
//
// Nothing is drawn for a null painter, an empty rectangle, shadowWidth <= 0 or a NaN
// alpha; a negative radius counts as 0 and alpha is clamped to [0, 1].
void paintDropShadow(QPainter* painter, const QRect& rect, int shadowWidth, int radius, double alpha);

// Undoes painter saves when it goes out of scope: the owner calls painter->save() and then
// sets count to the number of saves to undo. A count of 0 or less restores nothing.
struct PainterSaveCounter
{
    explicit PainterSaveCounter(QPainter* painter, int count = 0) : painter(painter), count(count) {}
    ~PainterSaveCounter();

    PainterSaveCounter(const PainterSaveCounter&) = delete;
    PainterSaveCounter& operator=(const PainterSaveCounter&) = delete;

    QPainter* painter;
    int count;
};

} // namespace Kesto::Style
