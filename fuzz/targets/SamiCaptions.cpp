// A SAMI caption file of any content: parsing ends, every track has a
// distinct class (ignoring case), its cues rise strictly by start second,
// no cue text holds a carriage return, and a track is found for every
// second the way FindCaption answers.
#include "Source/devices/media/IxCaptionStore.h"
#include "fuzz/FuzzTarget.h"
#include "platform/base/Text.h"

#include <string>

WREN_FUZZ_TARGET(SamiCaptions)
{
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    IxCaptionStore store;
    FUZZ_CHECK(store.Parse(text.data(), text.size()) == 1);
    for (std::size_t t = 0; t < store.TrackCount(); ++t) {
        const IxCaptionTrack* track = store.GetTrack(static_cast<int>(t));
        for (std::size_t o = 0; o < t; ++o)
            FUZZ_CHECK(!platform::EqualsIgnoringCase(store.GetTrack(static_cast<int>(o))->className, track->className));
        for (std::size_t c = 0; c < track->cues.size(); ++c) {
            FUZZ_CHECK(track->cues[c].text.find(u'\r') == std::u16string::npos);
            if (c > 0)
                FUZZ_CHECK(track->cues[c - 1].start < track->cues[c].start);
            FUZZ_CHECK(FindCaption(*track, track->cues[c].start) == static_cast<int>(c));
        }
    }
    return 0;
}
