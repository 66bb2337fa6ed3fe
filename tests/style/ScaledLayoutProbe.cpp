// Opens a combo box's popup and shows a message box under each named style at the automatic
// scale of whatever display the environment names, and prints where their contents land:
//
//   combo <style> scale=<s> viewport=<w> shown=<l>,<r> full=<l>,<r>
//       the columns of the widest item's text in the open popup's viewport (shown) and in
//       the same item drawn by the popup's delegate on a wide image (full), -1 when none;
//   box <style> scale=<s> icon=<top>,<bottom> text=<top>,<bottom>
//       the rows of the message box's icon and text, in the box's coordinates.
//
// The Xvfb rows start it once per scale, because the automatic scale's DPI cap lives for
// the whole process.

#include "gui/KestoMessageBox.h"
#include "style/StyleFactory.h"
#include "style/UiScale.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <cstdio>

namespace {

// The first and last column (or row) in which some pixel of the area differs from the
// background, or -1, -1.
QPair<int, int> inkSpan(const QImage& image, const QRect& area, QRgb background, bool columns)
{
    const QRect r = area.intersected(image.rect());
    const int outer = columns ? r.width() : r.height();
    const int inner = columns ? r.height() : r.width();
    int first = -1;
    int last = -1;
    for (int i = 0; i < outer; ++i) {
        for (int j = 0; j < inner; ++j) {
            const QPoint p = columns ? QPoint(r.left() + i, r.top() + j)
                                     : QPoint(r.left() + j, r.top() + i);
            if (image.pixel(p) != background) {
                const int at = columns ? p.x() : p.y();
                if (first < 0) {
                    first = at;
                }
                last = at;
                break;
            }
        }
    }
    return {first, last};
}

void probeCombo(const char* style)
{
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* combo = new QComboBox;
    // The current item is short: the widest one is drawn neither selected nor checked.
    combo->addItems({QStringLiteral("Linear"), QStringLiteral("Bicubic (sharper)"),
                     QStringLiteral("Ease in and out")});
    row->addWidget(combo);
    row->addStretch();
    window.show();
    QApplication::processEvents();
    combo->showPopup();
    QApplication::processEvents();

    QAbstractItemView* view = combo->view();
    int widest = 1;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->fontMetrics().horizontalAdvance(combo->itemText(i))
            > combo->fontMetrics().horizontalAdvance(combo->itemText(widest))) {
            widest = i;
        }
    }
    const QModelIndex index = view->model()->index(widest, combo->modelColumn());
    const QRect item = view->visualRect(index);
    const QImage shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The item's own background at its left edge, left of the check column's contents.
    const QRgb itemBackground = shown.pixel(item.left(), item.center().y());
    const QPair<int, int> inView = inkSpan(shown, item.adjusted(0, 1, 0, -1), itemBackground, true);

    QStyleOptionViewItem option;
    option.initFrom(view);
    option.state |= QStyle::State_Enabled;
    option.font = view->font();
    const int small = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(small, small);
    option.rect = QRect(0, 0, 4 * shown.width(), item.height());
    QImage wide(option.rect.size(), QImage::Format_RGB32);
    wide.fill(Qt::black);
    {
        QPainter painter(&wide);
        view->itemDelegate()->paint(&painter, option, index);
    }
    const QPair<int, int> full
        = inkSpan(wide, wide.rect().adjusted(0, 1, 0, -1), wide.pixel(0, item.height() / 2), true);
    std::printf("combo %s scale=%g viewport=%d shown=%d,%d full=%d,%d\n", style,
                Kesto::Style::currentStyleScale(), shown.width(), inView.first, inView.second,
                full.first, full.second);
    combo->hidePopup();
}

void probeMessageBox(const char* style)
{
    Kesto::GUI::KestoMessageBox box(QMessageBox::Information, QStringLiteral("Title"),
                                    QStringLiteral("No render server."), QMessageBox::Ok);
    box.show();
    QApplication::processEvents();
    const QImage image = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto* icon = box.findChild<QLabel*>(QStringLiteral("iconLabel"));
    const auto* text = box.findChild<QLabel*>(QStringLiteral("textLabel"));
    const QRgb background = image.pixel(1, 1);
    const QPair<int, int> iconRows = inkSpan(image, icon->geometry(), background, false);
    const QPair<int, int> textRows = inkSpan(image, text->geometry(), background, false);
    std::printf("box %s scale=%g icon=%d,%d text=%d,%d\n", style, Kesto::Style::currentStyleScale(),
                iconRows.first, iconRows.second, textRows.first, textRows.second);
    box.hide();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Far from where the windows open: an item under the pointer would show selected.
    QCursor::setPos(1900, 1000);
    for (const char* style : {"KestoStyle", "ModernStyle", "ModernDarkShadow"}) {
        Kesto::Style::applyStyle(Kesto::Style::createStyle(QString::fromLatin1(style)), 0);
        probeCombo(style);
        probeMessageBox(style);
    }
    std::fflush(stdout);
    return 0;
}
