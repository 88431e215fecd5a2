// The phone's kept files (board/phone.vcf, phone.tracks, phone.pairings) as
// any bytes; the first byte picks the file. A phone book called whole has a
// card; titles or phones called whole are read
// in full, every line one of text (the phones' first one empty when no
// phone is in reach), the phones at most as many as the module keeps; lines of text write back as whole titles that
// read the same.
#include "sim/phone/PhoneFiles.h"
#include "fuzz/FuzzTarget.h"
#include "sim/kit/BoardFile.h"
#include "sim/phone/BluetoothPhone.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

WREN_FUZZ_TARGET(PhoneFiles)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::vector<std::string> lines = sim::PhoneFileLines(text);
    bool textLines = true;
    for (const std::string& line : lines) {
        FUZZ_CHECK(!line.empty() && line.find('\n') == std::string::npos);
        textLines = textLines && sim::IsBoardTextLine(line);
    }
    // Lines of text (all the console keeps) write back as lines that read
    // the same, and are whole titles.
    if (textLines) {
        FUZZ_CHECK(sim::PhoneFileLines(sim::PhoneFileText(lines)) == lines);
        FUZZ_CHECK(lines.empty() || sim::PhoneTracksFault(sim::PhoneFileText(lines)) == nullptr);
    }
    const std::size_t ended = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    switch (data[0] % 3) {
    case 0:
        if (!sim::PhoneContactsFault(text))
            FUZZ_CHECK(!lines.empty());
        break;
    case 1:
        if (!sim::PhoneTracksFault(text))
            FUZZ_CHECK(textLines && lines.size() == ended);
        break;
    default:
        if (!sim::PhonePairingsFault(text)) {
            // The first line, the phone in reach, is empty when none is.
            const std::string_view first = text.substr(0, text.find('\n'));
            const std::size_t noneInReach = first.empty() || first == "\r" ? 1 : 0;
            FUZZ_CHECK(textLines && lines.size() + noneInReach == ended
                       && lines.size() <= 1 + sim::CBluetoothPhone::kMaxPairings);
        }
        break;
    }
    return 0;
}
