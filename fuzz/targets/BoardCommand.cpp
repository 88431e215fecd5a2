// The board console's words, as they arrive over the control socket (tab
// separated): the reader takes only commands it knows with arguments in
// their ranges, and the board runs every command without side effects on
// the host (cards and screenshots are not run here) and answers OK or ERR;
// for its own verbs and the video inputs' its console takes exactly what the
// reader takes.
#include "fuzz/FuzzRoot.h"
#include "fuzz/FuzzTarget.h"
#include "sim/Board.h"
#include "sim/media/VideoInputs.h"

#include <string>
#include <vector>

namespace {

sim::CBoard& Board()
{
    // The board keeps its state under the unit root: a root of its own.
    wrenfuzz::FuzzRoot("wren-fuzz-board", {});
    static sim::CBoard* board = new sim::CBoard(false);
    return *board;
}

} // namespace

WREN_FUZZ_TARGET(BoardCommand)
{
    std::vector<std::string> words(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\t')
            words.emplace_back();
        else
            words.back() += static_cast<char>(data[i]);
    }
    sim::BoardCommand command;
    std::string error;
    const bool parsed = sim::ParseBoardCommand(words, &command, &error);
    FUZZ_CHECK(parsed == error.empty());
    // For the board's own verbs its console takes what the reader takes (they
    // check the words with the same reader); the peers' verbs (tilt, mic,
    // phone, ...) check their words themselves.
    std::string refused;
    if (sim::IsBoardCommandVerb(words[0]))
        FUZZ_CHECK(Board().Console().Check(words, &refused) == parsed);
    // The video inputs' verbs: the console takes what their reader takes,
    // and runs it.
    if (words[0] == "aux" || words[0] == "camera" || words[0] == "video") {
        sim::VideoCommand video;
        std::string why;
        const bool read = sim::ParseVideoCommand(words, &video, &why);
        FUZZ_CHECK(Board().Console().Check(words, &refused) == read);
        if (read) {
            const std::string reply = Board().Run(words);
            FUZZ_CHECK(reply.rfind("OK", 0) == 0);
        }
        return 0;
    }
    if (!parsed)
        return 0;
    using Kind = sim::BoardCommand::Kind;
    FUZZ_CHECK(command.x1 >= 0 && command.x1 < 800 && command.x2 >= 0 && command.x2 < 800);
    FUZZ_CHECK(command.y1 >= 0 && command.y1 < 480 && command.y2 >= 0 && command.y2 < 480);
    FUZZ_CHECK(command.holdMs <= sim::kBoardMaxHoldMs);
    FUZZ_CHECK(command.repeats >= 0 && command.repeats <= sim::kBoardMaxRepeats);
    FUZZ_CHECK(command.code <= sim::kBoardMaxVoiceCode);
    if (command.kind == Kind::CardInsert || command.kind == Kind::Screenshot)
        FUZZ_CHECK(!command.path.empty() && command.path[0] == '/');
    if (command.kind == Kind::CardInsert || command.kind == Kind::CardRemove || command.kind == Kind::Screenshot
        || (command.kind == Kind::Key && command.holdMs > 0))
        return 0;
    const std::string reply = Board().Run(words);
    FUZZ_CHECK(reply.rfind("OK", 0) == 0 || reply.rfind("ERR", 0) == 0);
    Board().Micom().ClearRecord();
    Board().Connection().ClearRecord();
    Board().Remote().ClearRecord();
    // Out of reverse gear between inputs: the board's thread draws the rear
    // camera into the screen while it is in, which it must not be doing
    // when the fuzzer exits and the screen goes.
    Board().Run({"reverse", "off"});
    return 0;
}
