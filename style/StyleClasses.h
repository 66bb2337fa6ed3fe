#pragma once

#include "style/KestoStyle.h"

#include <QProxyStyle>

namespace Kesto::Style {

// The named styles of the family. Each differs from its base by its object name and its
// resource folder (palettes and skins) until its own drawing is added.

class DarkStyle : public KestoStyle
{
    Q_OBJECT

public:
    DarkStyle();
};

class MidStyle : public KestoStyle
{
    Q_OBJECT

public:
    MidStyle();
};

class ModernStyle : public KestoStyle
{
    Q_OBJECT

public:
    ModernStyle();

    int styleFamily() const override;
};

class ModernGray : public ModernStyle
{
    Q_OBJECT

public:
    ModernGray();
};

class ModernDarkShadow : public ModernStyle
{
    Q_OBJECT

public:
    ModernDarkShadow();
};

class ModernLightShadow : public ModernDarkShadow
{
    Q_OBJECT

public:
    ModernLightShadow();
};

class ModernMidShadow : public ModernDarkShadow
{
    Q_OBJECT

public:
    ModernMidShadow();
};

// The older look: a proxy over Fusion, outside the KestoStyle family (no palette files,
// no scale).
class KestoOldStyle : public QProxyStyle
{
public:
    KestoOldStyle();

    virtual bool skinPixmap(const char* name, QPixmap& out) const;
    virtual QString resourcePath() const;
};

} // namespace Kesto::Style
