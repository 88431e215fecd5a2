#include "sim/audio/LevelMeter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {

namespace {

// The bands lie about an octave and a third apart; each filter spans about
// as much.
constexpr double kQ = 1.2;
constexpr double kFullScale = 32768.0;
// A source that queues further ahead than this is measured but not kept:
// the time line stays short whatever a source does.
constexpr double kLongestAheadMs = 5000.0;

} // namespace

double CLevelMeter::Filter::Step(double x)
{
    const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

CLevelMeter::CLevelMeter()
{
    // A band-pass of 0 dB at its centre (the audio EQ cookbook's form).
    for (int b = 0; b < kBands; ++b) {
        const double w0 = 2 * std::numbers::pi * kCentresHz[static_cast<std::size_t>(b)] / kRate;
        const double alpha = std::sin(w0) / (2 * kQ);
        const double a0 = 1 + alpha;
        Filter& f = m_filters[static_cast<std::size_t>(b)];
        f.b0 = alpha / a0;
        f.b2 = -alpha / a0;
        f.a1 = -2 * std::cos(w0) / a0;
        f.a2 = (1 - alpha) / a0;
    }
}

void CLevelMeter::Queued(const std::int16_t* samples, std::size_t count, std::uint64_t nowMs)
{
    const std::size_t frames = count / 2;
    if (frames == 0)
        return;
    std::array<double, kBands> power{};
    for (std::size_t i = 0; i < frames; ++i) {
        const double mono = (samples[2 * i] + samples[2 * i + 1]) / (2 * kFullScale);
        for (int b = 0; b < kBands; ++b) {
            const double y = m_filters[static_cast<std::size_t>(b)].Step(mono);
            power[static_cast<std::size_t>(b)] += y * y;
        }
    }
    Span span;
    for (int b = 0; b < kBands; ++b)
        span.levels[static_cast<std::size_t>(b)] = std::sqrt(power[static_cast<std::size_t>(b)] / frames);
    // The block plays after what is queued before it, or at once.
    const double start = std::max(static_cast<double>(nowMs), m_queuedUntilMs);
    const double end = start + 1000.0 * frames / kRate;
    m_queuedUntilMs = end;
    if (start - static_cast<double>(nowMs) > kLongestAheadMs)
        return;
    span.startMs = start;
    span.endMs = end;
    m_spans.push_back(span);
    Forget(nowMs);
}

void CLevelMeter::Drop(std::uint64_t nowMs)
{
    m_spans.clear();
    m_queuedUntilMs = static_cast<double>(nowMs);
    for (Filter& f : m_filters)
        f.x1 = f.x2 = f.y1 = f.y2 = 0;
}

double CLevelMeter::Level(int band, std::uint64_t nowMs)
{
    Forget(nowMs);
    if (band < 1 || band > kBands || m_spans.empty() || m_spans.front().startMs > static_cast<double>(nowMs))
        return 0;
    return m_spans.front().levels[static_cast<std::size_t>(band - 1)];
}

void CLevelMeter::Forget(std::uint64_t nowMs)
{
    while (!m_spans.empty() && m_spans.front().endMs <= static_cast<double>(nowMs))
        m_spans.pop_front();
}

} // namespace sim
