#pragma once

#include <QByteArray>
#include <QString>

namespace Kesto {

// The rule texts the logger takes from a rule file: the lines of the section "common"
// and of the application's own section, each line followed by ';', as UTF-8.
struct LogRuleFileText {
    QByteArray common;
    QByteArray application;
};

// The application's section name: the product name without blanks, lower-cased.
QString applicationLogSection();

// Splits rule-file text (Latin-1) into its "common" and application sections. Comments
// from '#' on are dropped; rule lines before the first section, or in other sections,
// are ignored. Section names are compared trimmed and lower-cased.
LogRuleFileText parseLogRuleFile(const QByteArray &content, const QString &applicationSection);

// Reads a rule file that is known to exist. When it cannot be read, the error text
// "Error opening \"<path>\"" and a line feed are appended to errors and nothing is returned.
LogRuleFileText readLogRuleFile(const QString &path, const QString &applicationSection,
                                QString &errors);

} // namespace Kesto
