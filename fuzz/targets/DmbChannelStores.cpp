// The channel stores' files: whatever the two files hold, a load takes a
// store exactly when its file is a typed data file of the store's type and
// version with a payload of whole 96-byte records, every name taken ends
// within its record, and what was taken saves and loads back unchanged.
// The first input byte splits the rest into the DMB and the DAB file.
#include "Source/devices/dmb/DmbChannelStore.h"
#include "fuzz/FuzzRoot.h"
#include "fuzz/FuzzTarget.h"
#include "platform/io/PowerCut.h"

#include <cstring>
#include <string>
#include <vector>

using namespace devices;

namespace {

// Whether the bytes are a store's file with at least one whole record.
bool IsStore(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 20 + DmbChannelRecord::kBytes || (size - 20) % DmbChannelRecord::kBytes != 0)
        return false;
    const DWORD expected[5] = {static_cast<DWORD>(size), 16, 1, kChannelStoreType, kChannelStoreVersion};
    for (int i = 0; i < 5; ++i) {
        DWORD word = 0;
        std::memcpy(&word, bytes + 4 * i, 4);
        if (word != expected[i])
            return false;
    }
    return true;
}

bool SameStores(const DmbChannelStore& a, const DmbChannelStore& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].index != b[i].index || a[i].frequencyIndex != b[i].frequencyIndex || a[i].kind != b[i].kind
            || a[i].subChannel != b[i].subChannel || a[i].name != b[i].name)
            return false;
    return true;
}

} // namespace

WREN_FUZZ_TARGET(DmbChannelStores)
{
    if (size < 1 || size > 8192)
        return 0;
    const std::string& root = wrenfuzz::FuzzRoot("wren-fuzz-dmbstores", {"NAND/DATA"});
    static platform::SyncsSkipped noSync;
    const std::size_t split = std::min<std::size_t>(size - 1, (size - 1) * data[0] / 255);
    const std::uint8_t* dmb = data + 1;
    const std::uint8_t* dab = data + 1 + split;
    const std::size_t dabSize = size - 1 - split;
    wrenfuzz::WriteInput(root + "/NAND/DATA/DMB.reg", dmb, split);
    wrenfuzz::WriteInput(root + "/NAND/DATA/DAB.reg", dab, dabSize);

    ChannelStore(true).clear();
    ChannelStore(false).clear();
    const BOOL loaded = LoadChannelStores();
    FUZZ_CHECK(ChannelStore(true).empty() != IsStore(dmb, split));
    FUZZ_CHECK(ChannelStore(false).empty() != IsStore(dab, dabSize));
    FUZZ_CHECK(loaded == (IsStore(dmb, split) && IsStore(dab, dabSize) ? 1 : 0));
    for (bool band : {true, false})
        for (const DmbChannelRecord& record : ChannelStore(band))
            FUZZ_CHECK(record.name.back() == 0);

    if (loaded) {
        const DmbChannelStore dmbTaken = ChannelStore(true);
        const DmbChannelStore dabTaken = ChannelStore(false);
        FUZZ_CHECK(SaveChannelStores());
        ChannelStore(true).clear();
        ChannelStore(false).clear();
        FUZZ_CHECK(LoadChannelStores());
        FUZZ_CHECK(SameStores(ChannelStore(true), dmbTaken) && SameStores(ChannelStore(false), dabTaken));
    }
    ChannelStore(true).clear();
    ChannelStore(false).clear();
    return 0;
}
