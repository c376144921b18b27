#include "Report.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

// Keeps the median aggregates and prints nothing, so that the table is the only output.
class MedianReporter final : public benchmark::BenchmarkReporter {
public:
    Medians medians;
    bool failed = false;

    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                std::fprintf(stderr, "%s: %s\n", run.benchmark_name().c_str(),
                             run.error_message.c_str());
                failed = true;
            }
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            Median& m = medians[run.run_name.function_name];
            m.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [name, counter] : run.counters)
                m.counters[name] = counter.value;
        }
    }
};

double Scale(Row::Unit unit)
{
    switch (unit) {
    case Row::Unit::Microseconds:
        return 1e6;
    case Row::Unit::MiB:
        return 1.0 / (1 << 20);
    case Row::Unit::Milliseconds:
        break;
    }
    return 1e3;
}

const char* Suffix(Row::Unit unit)
{
    switch (unit) {
    case Row::Unit::Microseconds:
        return "us";
    case Row::Unit::MiB:
        return "MiB";
    case Row::Unit::Milliseconds:
        break;
    }
    return "ms";
}

} // namespace

double SecondsOf(const Medians& medians, const std::string& name)
{
    const auto it = medians.find(name);
    return it == medians.end() ? std::nan("") : it->second.seconds;
}

double CounterOf(const Medians& medians, const std::string& name, const std::string& counter)
{
    const auto it = medians.find(name);
    if (it == medians.end())
        return std::nan("");
    const auto value = it->second.counters.find(counter);
    return value == it->second.counters.end() ? std::nan("") : value->second;
}

int RunAndReport(int argc, char** argv, const std::function<std::vector<Row>(const Medians&)>& rows)
{
    // Interleaving the repetitions spreads the machine's drift over ours and the limit alike.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const Row& row : rows(reporter.medians)) {
        const double scale = Scale(row.unit);
        const char* suffix = Suffix(row.unit);
        char compared[64];
        if (row.difference)
            std::snprintf(compared, sizeof compared, "%+.2f %s", (row.ours - row.limit) * scale, suffix);
        else
            std::snprintf(compared, sizeof compared, "%.2f", row.limit > 0 ? row.ours / row.limit : 0.0);
        std::printf("%s\t%.3g %s\t%.3g %s\t%s\t%s\n", row.name.c_str(), row.ours * scale, suffix,
                    row.limit * scale, suffix, compared, row.target.c_str());
    }
    std::fflush(stdout);
    return reporter.failed ? 1 : 0;
}
