/*
 * Builds the DVD video page's popups and the texts they show. ReadDvdInfoLines reads the deck's
 * audio, subtitle and time status through the model and turns each index into a name using tables
 * that are bounds-checked. CDVDInfoPopup copies those four lines into CDVDStringListView and, on
 * creation, draws each one in a box inside a full-screen layer, which closes on the first press.
 * CDVDStreamPopup adds two centred texts; its subclasses fix their ids, and SetTexts fills them
 * once they exist.
 */
#include "Source/screens/media/dvd/DVDPopups.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/fs/TextPattern.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/AuxModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/screens/media/dvd/DVDVideoCodes.h"
#include "Source/ui/UnitFonts.h"

#include <new>
#include <string>

namespace {

const WCHAR* const kAudioFormats[] = {u"MPEG", u"DTS", u"PCM",  u"AC3", u"SDDS",   u"MP3",    u"WAV",
                                      u"MLP",  u"WMA", u"HDCD", u"AAC", u"VORBIS", u"NOAUDIO"};
const WCHAR* const kChannels[] = {u"2Channel", u"5.1Channel", u"Mix Mono", u"LMono", u"RMono", u"Stereo"};
const WCHAR* const kLanguages[] = {u"NONE", u"ENGLISH", u"CHINA", u"FRANCE", u"GERMANY", u"JAPAN", u"KOREAN", u"SPAIN"};

constexpr int kAudioStatus = static_cast<int>(devices::DvdInfo::Audio);
constexpr int kSubtitleStatus = static_cast<int>(devices::DvdInfo::Subtitle);
constexpr int kTimesStatus = static_cast<int>(devices::DvdInfo::Times);

constexpr WCHAR kInfoBackground[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_popup_BG02.bmp";
constexpr WCHAR kStreamBackground[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_popup_BG01.bmp";

// Negative indices and indices past the end both give an empty name. For example, kChannels has
// six names, so index 6 gives "".
template <std::size_t N> const WCHAR* Name(const WCHAR* const (&table)[N], int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? table[index] : u"";
}

// std::to_string produces only ASCII digits and a minus sign, so widening each char gives the same
// text; for example, -12 becomes u"-12".
std::u16string DvdPopupsNumber(int value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

IxString TimeLine(const WCHAR* pattern, int seconds)
{
    IxString out;
    // Negative seconds are clamped to 0 before the cast, because a cast of -1 to DWORD would wrap
    // to a very large count.
    FormatTimeText(pattern, static_cast<DWORD>(seconds < 0 ? 0 : seconds), out);
    return out;
}

} // namespace

const WCHAR* DvdAudioFormatName(int index)
{
    return Name(kAudioFormats, index);
}

const WCHAR* DvdChannelName(int index)
{
    return Name(kChannels, index);
}

const WCHAR* DvdLanguageName(int index)
{
    return Name(kLanguages, index);
}

DvdInfoLines ReadDvdInfoLines(AuxModel* model)
{
    DvdInfoLines lines;
    // A null model gives four empty lines.
    if (!model)
        return lines;
    // Audio status fields 2, 3 and 4 are the language, format and channels. Subtitle fields 0, 1
    // and 2 are the current stream, the count and the language. Times field 0 is the title time
    // and field 1 is the chapter time.
    const int language = model->GetBridgeStatus(kAudioStatus, 2);
    const int format = model->GetBridgeStatus(kAudioStatus, 3);
    const int channels = model->GetBridgeStatus(kAudioStatus, 4);
    const int subtitle = model->GetBridgeStatus(kSubtitleStatus, 0);
    const int subtitles = model->GetBridgeStatus(kSubtitleStatus, 1);
    const int subtitleLanguage = model->GetBridgeStatus(kSubtitleStatus, 2);
    const int titleTime = model->GetBridgeStatus(kTimesStatus, 0);
    const int chapterTime = model->GetBridgeStatus(kTimesStatus, 1);

    std::u16string audio = u"[Audio] ";
    // For example, format 3, channels 1 and language 1 give "[Audio] AC3 5.1Channel ENGLISH".
    audio += DvdAudioFormatName(format);
    audio += u" ";
    audio += DvdChannelName(channels);
    audio += u" ";
    audio += DvdLanguageName(language);
    lines.line[0] = IxString(audio.c_str());
    std::u16string sub = u"[Subtitle Language] ";
    // For example, subtitle 2 of 3 in language 4 gives "2/3 GERMANY". A count below 1 always shows
    // "0/0 NONE", whatever the other fields hold.
    if (subtitles >= 1) {
        sub += DvdPopupsNumber(subtitle) + u"/" + DvdPopupsNumber(subtitles) + u" ";
        sub += DvdLanguageName(subtitleLanguage);
    } else {
        sub += u"0/0 NONE";
    }
    lines.line[1] = IxString(sub.c_str());
    lines.line[2] = TimeLine(u"[TotlaChapterTime]<hour%02d>:<min%02d>:<sec%02d>", chapterTime);
    lines.line[3] = TimeLine(u"[TotalTitleTime]<hour%02d>:<min%02d>:<sec%02d>", titleTime);
    return lines;
}

IxString DvdStreamCountText(const WCHAR* label, int current, int count)
{
    std::u16string text = label;
    // The count is appended right after the label, with no separator. With a count below 1 the
    // current stream shows as 0; for example, current 2 and count 0 give "0/0".
    text += DvdPopupsNumber(count < 1 ? 0 : current) + u"/" + DvdPopupsNumber(count);
    return IxString(text.c_str());
}

CDVDStringListView::CDVDStringListView(std::span<const IxString> texts)
    : CPopupCore(0, PopupNotices::None), m_texts(texts.begin(), texts.end())
{
}

const IxString& CDVDStringListView::TextAt(int index) const
{
    // The empty text is static, so the returned reference stays valid after the call.
    static const IxString kNone;
    return index >= 0 && index < TextCount() ? m_texts[static_cast<std::size_t>(index)] : kNone;
}

// The four-line array converts to a span, so the list always holds four texts.
CDVDInfoPopup::CDVDInfoPopup(const DvdInfoLines& lines) : CDVDStringListView(lines.line)
{
    // Touched anywhere on it, not only on its texts.
    m_dwFlags |= IXF_HITCLIENT;
}

int CDVDInfoPopup::OnCreate(const IxElementParams* params)
{
    const int r = CDVDStringListView::OnCreate(params);
    // The box and its texts; the rest of the layer draws nothing.
    auto* box = new (std::nothrow) IxView;
    // If the allocation fails, the popup stays an empty layer and the base's result is still
    // returned.
    if (!box)
        return r;
    IxElementParams place{};
    place.Clear();
    // The box is placed relative to the layer at (139, 102), 522 by 276.
    place.Set(kBox.left - kLayer.left, kBox.top - kLayer.top, kBox.right - kBox.left, kBox.bottom - kBox.top, 0, 0);
    box->Create(&place);
    AddChild(box);
    box->SetBackground(MediaPicture(kInfoBackground, 1));
    for (int i = 0; i < TextCount(); ++i) {
        // The lines sit at y 50, 100, 150 and 200 inside the box, each 400 wide. A text that could
        // not be added is skipped.
        if (IxElement* text = AddMediaText(box, 0, MediaBox(50, 50 + 50 * i, 400, 30), unitfont::_fidDVDInfo))
            SetElementText(text, TextAt(i), 0, FALSE);
    }
    return r;
}

int CDVDInfoPopup::OnInput(int code, LPARAM data)
{
    // The popup answers Ok on the press itself, not on release, and the base does not see that
    // press.
    if (code == IXIN_DOWN) {
        Answer(PopupEnd::Ok);
        return 0;
    }
    return CDVDStringListView::OnInput(code, data);
}

int CDVDStreamPopup::OnCreate(const IxElementParams* params)
{
    const int r = IxView::OnCreate(params);
    SetBackground(MediaPicture(kStreamBackground, 1));
    // The count text and the language text sit at y 50 and 150, across the full 480 width.
    AddMediaText(this, m_nCountId, MediaBox(0, 50, 480, 50), unitfont::_fidDVDPopup, IXF_HCENTER | IXF_VCENTER);
    AddMediaText(this, m_nLanguageId, MediaBox(0, 150, 480, 50), unitfont::_fidDVDPopup, IXF_HCENTER | IXF_VCENTER);
    return r;
}

void CDVDStreamPopup::SetTexts(const IxString& count, const IxString& language)
{
    // The texts are found by the ids given at construction, so this works only after OnCreate has
    // added them.
    SetChildText(this, m_nCountId, count, TRUE);
    SetChildText(this, m_nLanguageId, language, TRUE);
}

CDVDAudioPopup::CDVDAudioPopup() : CDVDStreamPopup(DVDV_AUDIOCOUNT, DVDV_AUDIOLANGUAGE) {}

CDVDSubtitlePopup::CDVDSubtitlePopup() : CDVDStreamPopup(DVDV_SUBTITLECOUNT, DVDV_SUBTITLELANGUAGE) {}
