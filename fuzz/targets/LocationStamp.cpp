// The GPS stamp over whatever a capture file holds: short files, files
// without an APP1, APP1 lengths past the end. A stamp that is done leaves
// the block and then exactly the capture's bytes behind its APP1; any other
// result leaves the capture as it was and no new file.
#include "Source/devices/video/LocationStamp.h"
#include "fuzz/FuzzRoot.h"
#include "fuzz/FuzzTarget.h"
#include "platform/io/PowerCut.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<std::uint8_t> Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

WREN_FUZZ_TARGET(LocationStamp)
{
    static platform::SyncsSkipped noSync;
    const std::string root = wrenfuzz::FuzzRoot("wren-fuzz-stamp", {"NAND"});
    const std::string capture = root + "/NAND/c.jpg";
    std::filesystem::remove(capture + "_");
    wrenfuzz::WriteInput(capture, data, size);
    const devices::StampResult result = devices::StampLocation(u"\\NAND\\c.jpg", 37301234, 127012345);
    const std::vector<std::uint8_t> after = Read(capture);
    FUZZ_CHECK(!std::filesystem::exists(capture + "_"));
    const long start = devices::PictureStart(data, size < 6 ? size : 6, size);
    if (result != devices::StampResult::Stamped) {
        FUZZ_CHECK(start < 0);
        FUZZ_CHECK(after == std::vector<std::uint8_t>(data, data + size));
        return 0;
    }
    FUZZ_CHECK(start >= 2 && static_cast<std::size_t>(start) <= size);
    const devices::XxLocationBlock block = devices::BuildLocationBlock(37301234, 127012345);
    FUZZ_CHECK(after.size() == block.size() + size - static_cast<std::size_t>(start));
    FUZZ_CHECK(std::equal(block.begin(), block.end(), after.begin()));
    FUZZ_CHECK(std::equal(data + start, data + size, after.begin() + static_cast<long>(block.size())));
    return 0;
}
