#pragma once

#include <QLayout>
#include <QPointer>
#include <QScrollBar>

#include <vector>

namespace Kesto::GUI {

// Stacks the panel groups of a line from the top, shifted by the scroll bar's value.
class LineDockLayout : public QLayout
{
    Q_OBJECT

public:
    explicit LineDockLayout(QWidget* parent = nullptr);
    ~LineDockLayout() override;

    // The bar that scrolls the line; the layout follows its value.
    void setScrollBar(QScrollBar* bar);
    QScrollBar* scrollBar() const { return bar; }
    int scrollOffset() const { return offset; }
    // The item's scroll-to flag: set when its group asked to be scrolled into view.
    bool scrollMark(int index) const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

signals:
    void FloatingDockAdjustSize();
    void scrollToWidget(const QWidget* widget);

private slots:
    void onValueChanged(int value);
    void onChildGroupTabChanged(int);
    void onScrollToWidget(const QWidget* widget);
    void onShowScrollBar();
    void onScrollGroup();

private:
    struct Item
    {
        QLayoutItem* item;
        bool scrollTo;
    };

    std::vector<Item> items;
    QPointer<QScrollBar> bar;
    int offset = 0;
};

} // namespace Kesto::GUI
