/*
 * Serves the build's fixed identity from compile-time constants, converting them to a new QString
 * on each call; the translation base name is the one writable item here.
 */
#include "framework/ProductIdentity.h"

namespace Kesto {

namespace {
constexpr int kAppKind = 1;
constexpr int kProductNumber = 103;
constexpr char kProductName[] = "Vyro Video";
constexpr char kVersion[] = "1.3.153.28371";
constexpr char kVersionSuffix[] = "plugin";
constexpr char kOrganizationName[] = "KESTO";
} // namespace

char translationBaseName[kTranslationBaseNameSize] = {};

int appKind()
{
    return kAppKind;
}

int productNumber()
{
    return kProductNumber;
}

QString productName()
{
    return QString::fromLatin1(kProductName);
}

QString versionString()
{
    // Gives "1.3.153.28371 plugin", number and suffix joined by a blank.
    return QString::fromLatin1(kVersion) + QLatin1Char(' ') + QString::fromLatin1(kVersionSuffix);
}

QString bundleVersion()
{
    return QString::fromLatin1(VYRO_BUNDLE_VERSION);
}

QString organizationName()
{
    return QString::fromLatin1(kOrganizationName);
}

} // namespace Kesto
