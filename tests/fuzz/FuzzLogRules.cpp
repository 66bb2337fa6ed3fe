// The log-rule file and the rule texts of KESTO_LOG_RULES: sections, pieces, rules and the
// reduction of the rule list.

#include "framework/LogRule.h"
#include "framework/LogRuleFile.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace Kesto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString section = applicationLogSection();
    const QByteArray content(reinterpret_cast<const char*>(data), int(size));

    std::vector<LogRule> rules;
    QString errors;
    // The environment variable's text, then the file's two sections, as the logger adds them.
    parseLogRules(content.constData(), size_t(content.size()), rules, &errors);
    const LogRuleFileText file = parseLogRuleFile(content, section);
    parseLogRules(file.common.constData(), size_t(file.common.size()), rules, &errors);
    parseLogRules(file.application.constData(), size_t(file.application.size()), rules, &errors);

    reduceLogRules(rules);
    // After the reduction no rule is covered by a later one.
    if (rules.size() <= 256)
        for (size_t i = 0; i < rules.size(); ++i)
            for (size_t j = i + 1; j < rules.size(); ++j)
                if (LogRule::covers(rules[j], rules[i]))
                    std::abort();
    for (const LogRule& rule : rules) {
        rule.toText();
        rule.matches("lib.kernel");
        rule.matches("");
    }
    return 0;
}
