// The audio processor's level meter: the loudness of what the processor
// plays, in seven bands, as the meter reads it when a band is selected.
// Each block of sound handed to the desktop's stream (16-bit interleaved
// stereo at 44,100 Hz) is measured as it comes, through a band-pass filter
// per band on the mixed-down signal, and takes its place on a time line
// behind the blocks before it, as the stream would play it. A band's level
// is that of the block playing at the time asked; none plays (nothing was
// queued, or all of it has played, or it was dropped): 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

namespace sim {

class CLevelMeter {
public:
    static constexpr int kBands = 7;
    static constexpr int kRate = 44100;
    // The bands' centres, in Hz.
    static constexpr std::array<double, kBands> kCentresHz = {63, 160, 400, 1000, 2500, 6300, 16000};

    CLevelMeter();

    // A block handed to the stream at nowMs.
    void Queued(const std::int16_t* samples, std::size_t count, std::uint64_t nowMs);
    // What was queued and has not played yet goes.
    void Drop(std::uint64_t nowMs);
    // The band's (1-7) root-mean-square level at nowMs, 1.0 for a full-scale
    // square wave, 0 when nothing plays.
    double Level(int band, std::uint64_t nowMs);

private:
    struct Filter {
        double b0 = 0, b2 = 0, a1 = 0, a2 = 0; // b1 is 0 for a band-pass
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double Step(double x);
    };
    struct Span {
        double startMs;
        double endMs;
        std::array<double, kBands> levels;
    };
    void Forget(std::uint64_t nowMs);

    std::array<Filter, kBands> m_filters;
    std::deque<Span> m_spans;   // in play order
    double m_queuedUntilMs = 0; // when what is queued has played
};

} // namespace sim
