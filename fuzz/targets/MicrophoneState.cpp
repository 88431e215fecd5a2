// The microphone's kept state, board/microphone.state, as any bytes: a
// state called whole names the voice or a file and is written back byte for
// byte; whatever file the bytes name, the state written for it is whole.
#include "fuzz/FuzzTarget.h"
#include "sim/audio/Microphone.h"

#include <string>
#include <string_view>

WREN_FUZZ_TARGET(MicrophoneState)
{
    if (size > 4096)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::u16string file = sim::MicrophoneStateFile(text);
    FUZZ_CHECK(file.find(u'\n') == std::u16string::npos);
    if (!sim::MicrophoneStateFault(text))
        FUZZ_CHECK(sim::MicrophoneStateText(file) == text);
    // A name without control characters is kept whole (one line).
    bool plain = true;
    for (char16_t c : file)
        plain = plain && c >= 0x20 && c != 0x7F;
    if (plain)
        FUZZ_CHECK(sim::MicrophoneStateFault(sim::MicrophoneStateText(file)) == nullptr);
    return 0;
}
