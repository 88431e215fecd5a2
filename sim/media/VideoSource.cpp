/*
 * Default answers for sources: a still that is empty (black) and no signal notice.
 */
#include "sim/media/VideoSource.h"

namespace sim {

CVideoSource::~CVideoSource() = default;

std::vector<std::uint32_t> CVideoSource::Still(const Seen&, int, int) const
{
    return {};
}

std::optional<BoardNotice> CVideoSource::Signal() const
{
    return std::nullopt;
}

} // namespace sim
