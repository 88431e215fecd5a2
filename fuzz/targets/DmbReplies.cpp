// The DMB/DAB module's bytes taken by the link's frame parser and read by
// its reply readers: whatever the bytes and however they arrive, a taken
// reply is never longer than what was received, each reader stays inside
// its reply (a signal is a byte, a text has at most a character per reply
// byte, a list has one record per whole 24-byte entry with a name of at
// most 16 characters), and the replies taken are the same whether the
// bytes come at once or in pieces. The first input byte picks the command
// awaited and the size of the pieces.
#include "Source/devices/dmb/DmbFrame.h"
#include "fuzz/FuzzTarget.h"

#include <vector>

using namespace devices;

namespace {

constexpr DmbCommand kCommands[]
    = {DmbCommand::SetChannel, DmbCommand::Scan,        DmbCommand::SelectBand, DmbCommand::ScanStop,
       DmbCommand::Status,     DmbCommand::ChannelList, DmbCommand::Version,    DmbCommand::Text};

void TakeAll(std::vector<BYTE>* received, DmbCommand command, std::vector<std::vector<BYTE>>* replies)
{
    for (;;) {
        const std::size_t before = received->size();
        std::vector<BYTE> reply;
        bool incomplete = false;
        const DmbParse result = DmbParsing(received, command, &reply, &incomplete);
        FUZZ_CHECK(received->size() <= before);
        FUZZ_CHECK(reply.size() + kDmbHeader <= before - received->size() || reply.empty());
        if (result == DmbParse::Taken) {
            int signal = -1;
            if (DmbSignalOfReply(reply, &signal))
                FUZZ_CHECK(signal >= 0 && signal <= 255);
            FUZZ_CHECK(static_cast<std::size_t>(DmbTextOfReply(reply).Length()) <= reply.size());
            const auto entries = DmbEntriesOfReply(reply);
            FUZZ_CHECK(entries.size() == reply.size() / kDmbListEntry);
            for (const DmbChannelRecord& e : entries)
                FUZZ_CHECK(std::char_traits<char16_t>::length(e.name.data()) <= 16);
            replies->push_back(reply);
        } else if (incomplete || received->size() == before) {
            return;
        }
    }
}

} // namespace

WREN_FUZZ_TARGET(DmbReplies)
{
    if (size < 1 || size > (1u << 14))
        return 0;
    const DmbCommand command = kCommands[data[0] % std::size(kCommands)];
    const std::size_t piece = 1 + data[0] / std::size(kCommands) % 32;
    const std::vector<BYTE> whole(data + 1, data + size);

    std::vector<BYTE> atOnce = whole;
    std::vector<std::vector<BYTE>> repliesAtOnce;
    TakeAll(&atOnce, command, &repliesAtOnce);

    std::vector<BYTE> inPieces;
    std::vector<std::vector<BYTE>> repliesInPieces;
    for (std::size_t at = 0; at < whole.size(); at += piece) {
        inPieces.insert(inPieces.end(), whole.begin() + at, whole.begin() + std::min(whole.size(), at + piece));
        TakeAll(&inPieces, command, &repliesInPieces);
    }
    FUZZ_CHECK(repliesInPieces == repliesAtOnce);
    return 0;
}
