// The main of every benchmark program: Google Benchmark's own, except that
// a benchmark that ends with an error (State::SkipWithError: its set-up
// failed, or what it measures did not happen) fails the program. The
// library reports such a run in its table and still exits 0, so a benchmark
// that measured nothing would pass its brief run in the suite unseen. Here
// each errored run is named again at the end with its message, and the
// program exits 1.
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Hands every report on to the display reporter the command line chose
// (console, JSON or CSV), keeping the name and message of each run that
// ended with an error.
class ErrorNotingReporter final : public benchmark::BenchmarkReporter {
public:
    explicit ErrorNotingReporter(benchmark::BenchmarkReporter& shown) : m_shown(shown) {}

    bool ReportContext(const Context& context) override { return m_shown.ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.error_occurred)
                m_errors.push_back(run.benchmark_name() + ": " + run.error_message);
        m_shown.ReportRuns(runs);
    }
    void Finalize() override { m_shown.Finalize(); }

    const std::vector<std::string>& Errors() const { return m_errors; }

private:
    benchmark::BenchmarkReporter& m_shown;
    std::vector<std::string> m_errors;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::unique_ptr<benchmark::BenchmarkReporter> shown(benchmark::CreateDefaultDisplayReporter());
    ErrorNotingReporter reporter(*shown);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.Errors().empty())
        return 0;
    std::cout.flush();
    std::cerr << reporter.Errors().size() << " benchmark(s) ended with an error:\n";
    for (const std::string& error : reporter.Errors())
        std::cerr << "  " << error << '\n';
    return 1;
}
