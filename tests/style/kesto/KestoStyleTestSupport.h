#pragma once

// The fixture and pixel helpers that the KestoStyle tests share: the style installed once per
// program at scale 1, images drawn on a transparent canvas, and options built by hand.

#include "KestoStyleTestAccess.h"
#include "TestApplication.h"

#include "style/StyleFactory.h"
#include "style/UiScale.h"
#include "style/kesto/KestoStyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

inline QStyle* installed()
{
    return QApplication::style();
}

inline Kesto::Style::KestoStyle* kesto()
{
    return qobject_cast<Kesto::Style::KestoStyle*>(QApplication::style());
}

// Installs KestoStyle for the whole program; every test starts and ends at scale 1.
class KestoStyleFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        testApplication();
        Kesto::Style::applyStyle(Kesto::Style::createStyle(QStringLiteral("KestoStyle")), 1.0);
    }

    void SetUp() override
    {
        ASSERT_NE(kesto(), nullptr);
        Kesto::Style::KestoStyleTestAccess::setStyleScale(1.0);
    }

    void TearDown() override { Kesto::Style::KestoStyleTestAccess::setStyleScale(1.0); }
};

// Installs the named style at scale 1 for its scope, then KestoStyle again.
class ScopedStyle
{
public:
    explicit ScopedStyle(const char* name)
    {
        Kesto::Style::applyStyle(Kesto::Style::createStyle(QLatin1String(name)), 1.0);
    }
    ~ScopedStyle() { Kesto::Style::applyStyle(Kesto::Style::createStyle(QStringLiteral("KestoStyle")), 1.0); }
    ScopedStyle(const ScopedStyle&) = delete;
    ScopedStyle& operator=(const ScopedStyle&) = delete;
};

inline QImage blank(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

inline QImage draw(QSize size, const std::function<void(QPainter*)>& paint)
{
    QImage image = blank(size);
    QPainter p(&image);
    paint(&p);
    p.end();
    return image;
}

template<typename Option>
Option optionOf(QRect rect, QStyle::State state = QStyle::State_Enabled)
{
    Option option;
    option.rect = rect;
    option.state = state;
    option.palette = QApplication::palette();
    option.direction = Qt::LeftToRight;
    return option;
}

inline bool untouched(const QImage& image)
{
    return image == blank(image.size());
}

// Grey level of an opaque neutral pixel, -1 for anything else.
inline int grey(QRgb pixel)
{
    if (qAlpha(pixel) != 255 || qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel)) {
        return -1;
    }
    return qRed(pixel);
}

inline int grey(const QImage& image, int x, int y)
{
    return grey(image.pixel(x, y));
}

inline QImage grab(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}
