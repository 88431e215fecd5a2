// A DMB channel page as the simulated voice controller reads it from the
// unit's message, as any bytes: a page cut short or with more than five
// names reads as nothing; else its line names the two flags and every name.
#include "fuzz/FuzzTarget.h"
#include "sim/programs/VoiceController.h"

#include <vector>

WREN_FUZZ_TARGET(VoiceChannelPages)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    const std::string line = sim::DescribeVoiceChannelPage(bytes);
    FUZZ_CHECK(line.empty() || line.rfind("before ", 0) == 0);
    FUZZ_CHECK(!line.empty() || size < 10 || (bytes[6] | bytes[7] << 8) > 5
               || size < 10 + static_cast<std::size_t>(bytes[6] | bytes[7] << 8) * 160);
    return 0;
}
