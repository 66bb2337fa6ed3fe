#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace Kesto::Bench {

// Passes everything on to the reporter it wraps. The library gives a file reporter its
// stream after construction, through setters that are not virtual, so the wrapped
// reporter is given the same streams when the run begins.
class ForwardingReporter : public benchmark::BenchmarkReporter
{
public:
    explicit ForwardingReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner)
        : wrapped(std::move(inner))
    {
    }

    bool ReportContext(const Context& context) override
    {
        wrapped->SetOutputStream(&GetOutputStream());
        wrapped->SetErrorStream(&GetErrorStream());
        return wrapped->ReportContext(context);
    }

    void ReportRuns(const std::vector<Run>& runs) override { wrapped->ReportRuns(runs); }

    void Finalize() override { wrapped->Finalize(); }

protected:
    benchmark::BenchmarkReporter& inner() { return *wrapped; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> wrapped;
};

} // namespace Kesto::Bench
