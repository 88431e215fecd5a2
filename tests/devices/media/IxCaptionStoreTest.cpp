#include "Source/devices/media/IxCaptionStore.h"

#include <gtest/gtest.h>

namespace {

IxCaptionStore Parsed(std::u16string_view text)
{
    IxCaptionStore store;
    EXPECT_EQ(store.Parse(text.data(), text.size()), 1);
    return store;
}

// One track's cues as "second:text|second:text".
std::u16string Cues(const IxCaptionTrack* track)
{
    std::u16string out;
    if (!track)
        return u"(none)";
    for (const IxCaptionCue& cue : track->cues) {
        if (!out.empty())
            out += u'|';
        out += std::u16string(1, static_cast<char16_t>(u'0' + cue.start % 10)) + u":" + cue.text;
    }
    return out;
}

std::string Narrow(const std::u16string& s)
{
    return std::string(s.begin(), s.end());
}

} // namespace

TEST(IxCaptionStoreTest, FilesToCues)
{
    struct Case {
        const char16_t* file;
        const char16_t* cues;
    } cases[] = {
        // Seconds toward zero; two SYNCs within a second give one cue.
        {u"<SAMI><BODY><SYNC Start=1999><P Class=KRCC>one<SYNC Start=2000><P Class=KRCC>two"
         u"<SYNC start=2500><p class=krcc>three</BODY></SAMI>",
         u"1:one|2:three"},
        // Line breaks become line feeds; the text's own CR and LF are dropped.
        {u"<body><sync start=0><p class=a>first<br>second\r\nline<BR/>x</p></sync></body>", u"0:first\nsecondline\nx"},
        // The standard entities are decoded; a lone "&" is dropped.
        {u"<BODY><SYNC Start=3000><P Class=A>a&amp;b &lt;c&gt; &quot;d&quot;&NBSP;e&nbspf & g",
         u"3:a&b <c> \"d\" e f  g"},
        // Unknown tags and a closing P inside a caption are dropped.
        {u"<BODY><SYNC Start=4000><P Class=A><font color=red>red</font> text</P>", u"4:red text"},
        // Quoted classes name the same track as unquoted ones.
        {u"<BODY><SYNC Start=5000><P Class=\"A\">q<SYNC Start=6000><P Class=a>u", u"5:q|6:u"},
        // Broken markup: an unterminated tag, a SYNC without start, text before BODY.
        {u"<P class=a>lost<BODY><SYNC><P Class=A>zero<SYNC Start=7000><P Class=A>tail<br", u"0:zero|7:tail\n"},
        // A stray "<" inside a tag ends its attributes (it once looped for ever).
        {u"<BODY><SYNC Start=8000><P <Class=A>stray", u"8:stray"},
        // Nothing that is SAMI.
        {u"just words & no tags", u"(none)"},
        {u"", u"(none)"},
    };
    for (const Case& c : cases) {
        IxCaptionStore store = Parsed(c.file);
        EXPECT_EQ(Narrow(Cues(store.GetTrack(0))), Narrow(c.cues)) << Narrow(c.file);
    }
}

TEST(IxCaptionStoreTest, OneTrackPerClassAndTheTitle)
{
    IxCaptionStore store = Parsed(u"<SAMI><HEAD><TITLE>My &amp; Movie</TITLE><STYLE>.KRCC{}</STYLE></HEAD><BODY>"
                                  u"<SYNC Start=1000><P Class=KRCC>하나<P Class=ENCC>one"
                                  u"<SYNC Start=2000><P Class=krcc>둘<P Class=JPCC>ichi</BODY></SAMI>");
    EXPECT_EQ(store.Title(), u"My & Movie");
    ASSERT_EQ(store.TrackCount(), 3u);
    EXPECT_EQ(store.GetTrack(0)->className, u"KRCC");
    EXPECT_EQ(store.GetTrack(0)->cues.size(), 2u);
    EXPECT_EQ(store.GetTrack(0)->cues[1].text, u"둘");
    EXPECT_EQ(store.GetTrack(1)->className, u"ENCC");
    EXPECT_EQ(store.GetTrack(2)->className, u"JPCC");
    EXPECT_EQ(store.GetTrack(7), store.GetTrack(0));
    EXPECT_EQ(store.GetTrack(-1), store.GetTrack(0));
    EXPECT_EQ(IxCaptionStore().GetTrack(0), nullptr);
}

TEST(IxCaptionStoreTest, FindCaptionBySecond)
{
    IxCaptionTrack track{u"A", {{2, u"a"}, {5, u"b"}, {9, u"c"}}};
    const std::pair<int, int> cases[] = {{0, -1}, {1, -1}, {2, 0}, {4, 0}, {5, 1}, {8, 1}, {9, 2}, {1000, 2}};
    for (auto [second, index] : cases)
        EXPECT_EQ(FindCaption(track, second), index) << second;
    EXPECT_EQ(FindCaption(IxCaptionTrack{}, 3), -1);
}
