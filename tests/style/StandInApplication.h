#pragma once

#include <QApplication>
#include <QFont>
#include <QStyle>

#include <cmath>

namespace Kesto {

// Stands in for the framework's application class in the style tests: the same class
// name, signals and slot, so the style code treats it as the real application object.
class KestoApplication : public QApplication
{
    Q_OBJECT

public:
    KestoApplication(int& argc, char** argv)
        : QApplication(argc, argv)
    {
    }

signals:
    void styleScaleChanged(double scale);
    void styleChanged();

public slots:
    void setStyleScale(double scale)
    {
        if (scale != appStyleScale || std::isnan(scale) || std::isnan(appStyleScale)) {
            appStyleScale = scale;
            emit styleScaleChanged(scale);
        }
    }

private:
    double appStyleScale = 1.0;
};

} // namespace Kesto
