// The video inputs' kept file (board/video.inputs): lines of tab-separated
// console words. Only what the inputs hold is read back (signals, files,
// pictures, scenes), each within its ranges; a fault or a question is never
// taken from the file, and the same words give the same commands.
#include "sim/media/VideoInputs.h"
#include "fuzz/FuzzTarget.h"

#include <string>

WREN_FUZZ_TARGET(VideoInputs)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<sim::VideoCommand> commands = sim::ParseVideoInputs(text);
    std::size_t lines = 1;
    for (char c : text)
        lines += c == '\n';
    FUZZ_CHECK(commands.size() <= lines);
    using Kind = sim::VideoCommand::Kind;
    for (const sim::VideoCommand& command : commands) {
        FUZZ_CHECK(command.kind != Kind::Fault && command.kind != Kind::Status);
        // A path is the host's or the unit's, absolute either way; the AUX
        // input's may also be a file of the board's, under board/ of the
        // unit root and never out of it.
        const std::u16string& path = command.path;
        const bool absolute = !path.empty() && (path[0] == u'/' || path[0] == u'\\');
        const bool boardFile
            = path.starts_with(u"board/") && (u"/" + path + u"/").find(u"/../") == std::u16string::npos;
        if (command.kind == Kind::CameraPicture)
            FUZZ_CHECK(absolute);
        if (command.kind == Kind::AuxFile && !path.empty())
            FUZZ_CHECK((absolute || boardFile) && path.size() <= 260);
    }
    FUZZ_CHECK(sim::ParseVideoInputs(text).size() == commands.size());
    // A file called whole is read in full: every line a command.
    if (!sim::VideoInputsFault(text))
        FUZZ_CHECK(commands.size() == lines - 1);
    return 0;
}
