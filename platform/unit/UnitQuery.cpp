/*
 * Holds the last published answer to each unit question in an atomic slot indexed by the
 * question's value, so one thread publishes while others read without locking; questions out of
 * range read -1 and are never stored.
 */
#include "platform/unit/UnitQuery.h"

#include <atomic>

namespace platform {

namespace {

// Sized by the last question plus one, so a question added after VolumeBoxOpens needs this and the
// initializer below extended.
constexpr std::size_t kQuestions = static_cast<std::size_t>(UnitQuery::VolumeBoxOpens) + 1;

// Index 0 is no question.
std::atomic<LRESULT> g_answers[kQuestions] = {-1, -1, -1, -1, -1};

} // namespace

LRESULT UnitAnswer(UnitQuery question)
{
    const auto at = static_cast<std::size_t>(question);
    return at < kQuestions ? g_answers[at].load(std::memory_order_acquire) : -1;
}

void PublishUnitAnswer(UnitQuery question, LRESULT answer)
{
    const auto at = static_cast<std::size_t>(question);
    if (at < kQuestions)
        g_answers[at].store(answer, std::memory_order_release);
}

void ForgetUnitAnswers()
{
    for (auto& answer : g_answers)
        answer.store(-1, std::memory_order_release);
}

} // namespace platform
