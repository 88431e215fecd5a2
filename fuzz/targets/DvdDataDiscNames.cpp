// The simulated deck's data disc over arbitrary folder and file names (any
// 16-bit characters, zeros and lone surrogates among them): every name the
// deck's walk and file entries give is read back by the unit's parsers as
// the name itself, up to its first zero, or as the start of it when it is
// too long for a frame; a frame never outgrows its LEN.
#include "Source/devices/dvd/DvdEntry.h"
#include "fuzz/FuzzTarget.h"
#include "sim/media/DvdDataDisc.h"
#include "sim/media/DvdDeckFrames.h"

#include <string>
#include <vector>

namespace {

constexpr std::size_t kWhole = 100; // characters a name always fits in

std::u16string UpToZero(const std::u16string& name)
{
    return name.substr(0, name.find(u'\0'));
}

void Check(const std::vector<BYTE>& parameters, BYTE command, const std::u16string& name, int id)
{
    FUZZ_CHECK(!parameters.empty() && parameters.size() <= sim::kDvdFrameMost - 5);
    const std::vector<BYTE> frame = sim::MakeDvdFrame(sim::kDvdDeckStart, 0x0C, command, parameters);
    devices::DvdEntry entry;
    entry.id = id;
    const int selector = command == 0x50 ? devices::ParseDvdFolderEntry(frame.data(), frame.size(), entry)
                                         : devices::ParseDvdFileEntry(frame.data(), frame.size(), entry);
    FUZZ_CHECK(selector == (command == 0x50 ? 5 : 1));
    const std::u16string read(entry.name.Text(), static_cast<std::size_t>(entry.name.Length()));
    const std::u16string want = UpToZero(name);
    FUZZ_CHECK(want.compare(0, read.size(), read) == 0);
    if (want.size() <= kWhole)
        FUZZ_CHECK(read == want);
}

} // namespace

WREN_FUZZ_TARGET(DvdDataDiscNames)
{
    sim::DvdDataDisc disc;
    std::vector<std::u16string> files; // by folder, the last file added
    std::size_t at = 0;
    while (at + 2 <= size) {
        const BYTE op = data[at];
        const std::size_t length = data[at + 1] % 160;
        at += 2;
        std::u16string name;
        for (; name.size() < length && at + 1 < size; at += 2)
            name.push_back(static_cast<char16_t>(data[at] << 8 | data[at + 1]));
        const int place = op >> 1;
        if (op & 1)
            disc.AddFolder(place % disc.FolderCount(), name);
        else
            disc.AddFile(place % disc.FolderCount(), name + u".mp3");
    }
    for (int id = 0; id < disc.FolderCount(); ++id) {
        const sim::DvdDataFolder& folder = *disc.Folder(id);
        if (id > 0)
            Check(disc.FolderAnswer(id, 5), 0x50, folder.name, id);
        for (std::size_t file = 0; file < folder.files.size(); ++file) {
            const int entry = folder.FirstFile() + static_cast<int>(file);
            Check(disc.FileAnswer(id, entry, 1), 0x51, folder.files[file], id);
        }
    }
    return 0;
}
