#pragma once

#include "bench/runner/ForwardingReporter.h"

namespace Kesto::Bench {

// Hands the whole run to the wrapped reporter in one batch when it ends. The CSV reporter
// fixes its columns from the first batch it is given and aborts on a counter that a
// later row brings, as the rows of different cases carry different counters.
class SingleBatchReporter : public ForwardingReporter
{
public:
    using ForwardingReporter::ForwardingReporter;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        held.insert(held.end(), runs.begin(), runs.end());
    }

    void Finalize() override
    {
        if (!held.empty())
            inner().ReportRuns(held);
        held.clear();
        ForwardingReporter::Finalize();
    }

private:
    std::vector<Run> held;
};

} // namespace Kesto::Bench
