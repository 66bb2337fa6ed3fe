#pragma once

#include "style/kesto/KestoOldStyle.h"
#include "style/kesto/KestoStyle.h"
#include "style/modern/ModernDarkShadow.h"
#include "style/modern/ModernStyle.h"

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

class ModernGray : public ModernStyle
{
    Q_OBJECT

public:
    ModernGray();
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

} // namespace Kesto::Style
