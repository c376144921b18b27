#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// The median over the repetitions of one benchmark: its time per iteration and its counters.
struct Median {
    double seconds = 0;
    std::map<std::string, double> counters;
};
using Medians = std::map<std::string, Median>;

// A benchmark's median time, or its counter; not a number when it did not run.
double SecondsOf(const Medians& medians, const std::string& name);
double CounterOf(const Medians& medians, const std::string& name, const std::string& counter);

// One line of the table: a figure of ours against the limit measured beside it in the same run,
// both in base units (seconds or bytes) and shown in `unit`.
struct Row {
    enum class Unit { Milliseconds, Microseconds, MiB };
    std::string name;
    double ours = 0;
    double limit = 0;
    Unit unit = Unit::Milliseconds;
    std::string target; // "<= 1.3", or what is only printed
    // The fourth column shows ours less the limit, in the unit, instead of their ratio.
    bool difference = false;
};

// Runs the registered benchmarks with the command line's Google Benchmark flags (their
// repetitions interleaved at random unless told otherwise), then prints the rows made from the
// medians, tab-separated: name, ours, limit, ratio (or difference), target. Returns the exit
// status.
int RunAndReport(int argc, char** argv, const std::function<std::vector<Row>(const Medians&)>& rows);
