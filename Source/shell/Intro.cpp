/*
 * Builds and runs the start-up screen from a constant table of letter specs. CIntro creates its
 * background and one CIntroLetter per table row when it is created, and each letter then drives
 * itself through element timers: it waits out its delay, slides, then twinkles. The caption has no
 * twinkle of its own, so when its slide ends it broadcasts ACMD_INTRO_RETWINKLE, which restarts
 * every letter on a shared second twinkle. Either the caption's end of that twinkle or the 10 s
 * end timer calls CIntro::QueueEnd, which pushes FID_INTRO once.
 */
#include "Source/shell/Intro.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/Utility.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "platform/base/Debug.h"
#include "platform/gfx/Screen.h"

#include "platform/io/AudioDriver.h"
#include "platform/ui/Sound.h"
#include <iterator>

#include <new>

namespace {

constexpr const WCHAR* kLogoFolder = u"\\NAND\\Wren\\Images\\logo\\";
constexpr const WCHAR* kDefaultBackground = u"\\NAND\\Wren\\Images\\3Dgate\\type07.bmp";
constexpr const WCHAR* kIntroSound = u"\\NAND\\Wren\\wav\\Intro.wav";

constexpr int kFrameCount = 4;
constexpr int kLetterY = 172;  // the letters slide along x at this height
constexpr int kCaptionX = 276; // the caption rises along y at this x
constexpr int kSlideMs = 50;
constexpr int kTwinkleMs = 100;
constexpr int kIntroEndMs = 10000;
constexpr int kIntroSteps = 6; // the audio processor's intro steps 0 ... 5

// Rows run in start order by delay. V has no delay, so it slides at once. The caption starts 1400
// ms in and arrives last, using all 19 positions (18 steps past its start).
const CIntroLetterSpec kIntroLetters[] = {
    {FID_INTRO_LETTER_V,
     u"ani_v",
     0,
     14,
     6,
     6,
     {720, 681, 641, 602, 562, 523, 483, 444, 404, 365, 325, 286, 246, 207, 167}},
    {FID_INTRO_LETTER_O, u"ani_o", 300, 10, 6, 6, {800, 744, 688, 631, 574, 517, 461, 405, 349, 293, 239}},
    {FID_INTRO_LETTER_R, u"ani_r", 500, 12, 6, 6, {800, 760, 720, 680, 640, 600, 560, 520, 480, 440, 400, 360, 321}},
    {FID_INTRO_LETTER_T, u"ani_t", 800, 10, 6, 6, {800, 760, 720, 680, 640, 600, 560, 520, 480, 440, 396}},
    {FID_INTRO_LETTER_E, u"ani_e", 900, 11, 6, 6, {800, 773, 746, 719, 692, 665, 611, 584, 557, 530, 503, 473}},
    {FID_INTRO_LETTER_L, u"ani_l", 1200, 11, 6, 6, {800, 780, 760, 740, 720, 700, 680, 639, 618, 596, 575, 553}},
    {FID_INTRO_CAPTION,
     u"navigationsystem",
     1400,
     18,
     0,
     6,
     {460, 450, 440, 430, 420, 410, 400, 390, 380, 370, 360, 350, 340, 330, 320, 310, 300, 290, 279}},
};

} // namespace

// ---------------------------------------------------------------------------
// CIntroLetter

CIntroLetter::CIntroLetter(const CIntroLetterSpec& spec, CIntro* intro) : m_spec(spec), m_pIntro(intro)
{
    // The scope follows attach and detach through OnEvent's call to Follow, so
    // ACMD_INTRO_RETWINKLE reaches ActionIsInvoked only while the letter is attached.
    m_listen.Hear(ACMD_INTRO_RETWINKLE, 0);
}

POINT CIntroLetter::PointAt(int step) const
{
    // Steps below 0 read the first position and steps past the table read the last, so no step can
    // index outside it; step 25, for example, reads positions[18].
    const int at = m_spec.positions[step < 0 ? 0 : (step < kIntroPositionCount ? step : kIntroPositionCount - 1)];
    // The caption moves along y at a fixed x, while the letters move along x at a fixed y.
    if (m_spec.nId == FID_INTRO_CAPTION)
        return POINT{kCaptionX, at};
    return POINT{at, kLetterY};
}

POINT CIntroLetter::StartPoint() const
{
    return PointAt(0);
}

int CIntroLetter::OnCreate(const IxElementParams*)
{
    IxStringArray paths;
    // Frame names count from 1, so for V the paths end in ani_v_1.png to ani_v_4.png; the digit is
    // made by adding to u'0', which holds for single-digit frame numbers.
    for (int i = 1; i <= kFrameCount; ++i) {
        std::u16string path(kLogoFolder);
        path.append(m_spec.pszName);
        path.append(u"_");
        path.push_back(static_cast<char16_t>(u'0' + i));
        path.append(u".png");
        paths.AddText(path.c_str());
    }
    // The letters start hidden: only the first frame is read now (it gives
    // the size), the others when the letter first shows them.
    auto image = IxMakeRef<IxDecodedImage>(paths, IXLM_FIRST, 0);
    // Without the image the letter stays empty and creation reports 0.
    if (!image)
        return 0;
    SIZE size{0, 0};
    // The first frame's size sets the letter's rectangle, which is placed at its start point.
    image->Query(IXIQ_SIZE, reinterpret_cast<INT_PTR>(&size));
    const POINT start = StartPoint();
    SetRectNow(RECT{start.x, start.y, start.x + size.cx, start.y + size.cy});

    auto* picture = new (std::nothrow) IxStaticImage;
    if (!picture)
        return 0;
    IxElementParams params{};
    params.Set(0, 0, size.cx, size.cy, FID_INTRO_IMAGE, 0);
    params.nContentKind = IXCONTENT_IMAGE;
    params.lContentValue = reinterpret_cast<LPARAM>(image.Detach()); // the picture takes it over
    picture->Create(&params);
    AddChild(picture);
    // The step and frame restart here, so a re-created letter slides from its first position
    // showing frame 0.
    m_nStep = 0;
    m_nFrame = 0;
    ShowFrame();
    return 1;
}

LRESULT CIntroLetter::OnEvent(int code, LPARAM param)
{
    m_listen.Follow(this, code);
    switch (code) {
    case IXEV_ATTACHED:
        // A delay under 1 ms (as for V) skips the delay timer and starts the slide now; otherwise
        // the letter stays hidden until TMID_DELAY shows it.
        if (m_spec.nDelay < 1)
            SetElementTimer(this, TMID_SLIDE, kSlideMs);
        else
            SetElementTimer(this, TMID_DELAY, m_spec.nDelay);
        break;
    case IXEV_DETACHED:
        KillElementTimer(this, 0);
        break;
    case IXEV_TIMER:
        OnTimer(static_cast<UINT_PTR>(param));
        // Timer events are taken here and not passed on to IxView.
        return 1;
    default:
        break;
    }
    return IxView::OnEvent(code, param);
}

void CIntroLetter::OnTimer(UINT_PTR id)
{
    switch (id) {
    case TMID_DELAY:
        // The delay timer acts once: it is killed at its first tick and the slide timer starts in
        // its place.
        Show(TRUE, TRUE);
        KillElementTimer(this, TMID_DELAY);
        SetElementTimer(this, TMID_SLIDE, kSlideMs);
        break;
    case TMID_SLIDE:
        Slide();
        break;
    case TMID_TWINKLE:
        Twinkle();
        break;
    case TMID_RE_TWINKLE:
        ReTwinkle();
        break;
    default:
        break;
    }
}

void CIntroLetter::Slide()
{
    // Show may lead to the letter being destroyed, so the watch checks that this object still
    // lives before any member is touched.
    IxElementWatch self(this);
    Show(TRUE, TRUE);
    if (!self.Alive())
        return;
    // The step counts the slide. V, with 14 slide steps, moves 14 times 50 ms apart, from
    // positions[0] to positions[14], so its slide lasts 700 ms.
    if (m_nStep < m_spec.nSlideCount) {
        ++m_nStep;
        const POINT next = PointAt(m_nStep);
        MoveTo(next.x, next.y, TRUE);
        return;
    }
    KillElementTimer(this, TMID_SLIDE);
    // The caption, which has no twinkle of its own, ends its slide by starting the shared second
    // twinkle of every letter.
    if (m_spec.nTwinkleCount > 0)
        SetElementTimer(this, TMID_TWINKLE, kTwinkleMs);
    else
        PushGlobalAction(ACMD_INTRO_RETWINKLE, AEV_DEFAULT, 0);
}

void CIntroLetter::Twinkle()
{
    // m_nStep carries on from the slide's last value. With a slide of 14 and a twinkle of 6, the
    // frame rises at steps 14 to 16 up to 3, falls at steps 17 to 19 back to 0, and the timer then
    // stops.
    const int end = m_spec.nSlideCount + m_spec.nTwinkleCount;
    if (m_nStep >= end) {
        KillElementTimer(this, TMID_TWINKLE);
        return;
    }
    m_nFrame += m_nStep < m_spec.nSlideCount + m_spec.nTwinkleCount / 2 ? 1 : -1;
    ++m_nStep;
    ShowFrame();
}

void CIntroLetter::ReTwinkle()
{
    // ActionIsInvoked reset m_nStep to 0. With 6 steps the frame goes 1, 2, 3 and then 2, 1, 0,
    // and the seventh tick stops the timer.
    if (m_nStep >= m_spec.nReTwinkleCount) {
        if (m_nStep > m_spec.nReTwinkleCount)
            NKDbgPrintfW(u"[CIntro] TMID_RE_TWINKLE COUNT OVER  \r\n");
        KillElementTimer(this, TMID_RE_TWINKLE);
        // Only the caption's end of the second twinkle ends the intro, and only when the letter
        // was made with its intro.
        if (m_spec.nId == FID_INTRO_CAPTION && m_pIntro)
            m_pIntro->QueueEnd();
        return;
    }
    m_nFrame += m_nStep < m_spec.nReTwinkleCount / 2 ? 1 : -1;
    ++m_nStep;
    ShowFrame();
}

int CIntroLetter::ActionIsInvoked(int code, int, LPARAM)
{
    if (code != ACMD_INTRO_RETWINKLE)
        return 0;
    // A letter still in its own twinkle (the last one arrives only just
    // before the caption) stops it: both would step the same counter and
    // run the frame out of the picture's four.
    KillElementTimer(this, TMID_TWINKLE);
    m_nFrame = 0;
    ShowFrame();
    // The step restarts at 0 after the frame is reset, so the second twinkle counts from its start
    // whatever the slide or twinkle left behind.
    m_nStep = 0;
    SetElementTimer(this, TMID_RE_TWINKLE, kTwinkleMs);
    return 0;
}

void CIntroLetter::ShowFrame()
{
    // Clamps the frame to the picture's four frames, 0 to 3, before handing it to the picture
    // child.
    if (m_nFrame < 0)
        m_nFrame = 0;
    else if (m_nFrame >= kFrameCount)
        m_nFrame = kFrameCount - 1;
    SetChildProperty(this, FID_INTRO_IMAGE, IXP_FRAME, m_nFrame);
}

// ---------------------------------------------------------------------------
// CIntro

CIntro::CIntro()
{
    m_nId = FID_INTRO;
    m_listen.Subscribe(ACMD_KEY_MODE);
    m_listen.Subscribe(FID_EXT_MODEPOPUP);
    SetRectNow(RECT{0, 0, platform::kScreenWidth, platform::kScreenHeight});
    // Hidden and built on activation, so the background and letters exist only once the shell
    // activates the page.
    SetFlags(IXF_CREATEONACTIVATE | IXF_HIDDEN, 0);
}

std::u16string CIntro::BackgroundPath(LPCWSTR named)
{
    // A null, empty or missing file falls back to the default picture.
    if (named && *named && IxFileExists(named))
        return named;
    return kDefaultBackground;
}

int CIntro::OnCreate(const IxElementParams*)
{
    // Setting model not known yet: no picture is named by the settings.
    const std::u16string background = BackgroundPath(nullptr);
    // When the picture can't be allocated the intro runs without a background.
    if (auto* image = new (std::nothrow) IxDecodedImage(background.c_str(), IXLM_NOW))
        SetBackground(image);
    for (const CIntroLetterSpec& spec : kIntroLetters) {
        // A letter that fails to allocate is skipped and the others still run. Without the
        // caption, only the end timer ends the intro.
        auto* letter = new (std::nothrow) CIntroLetter(spec, this);
        if (!letter)
            continue;
        IxElementParams params{};
        const POINT start = letter->StartPoint();
        // The size is 0 by 0 here; the letter sizes itself from its first frame in OnCreate.
        params.Set(start.x, start.y, 0, 0, spec.nId, IXF_HIDDEN);
        letter->Create(&params);
        AddChild(letter);
    }
    return 1;
}

LRESULT CIntro::OnEvent(int code, LPARAM param)
{
    m_listen.Follow(this, code);
    switch (code) {
    case IXEV_ATTACHED:
        // Cleared on each attach so that a re-shown intro can queue its end again.
        m_bEndQueued = FALSE;
        // Setting model not known yet: the micom is not asked for its intro setting (0xC1000118).
        // The model center's two start steps on the intro's creation are left out until they exist.
        SetElementTimer(this, TMID_INTRO_END, kIntroEndMs);
        break;
    case IXEV_SHOWN:
        sndPlaySoundW(kIntroSound, SND_ASYNC);
        // The audio processor's six intro steps are sent in turn, 0 first, right after the chime
        // starts.
        for (int step = 0; step < kIntroSteps; ++step)
            GetUnitLink().m_hAudio.IoctlByte(static_cast<DWORD>(AudioIoctl::Intro), static_cast<DWORD>(step));
        break;
    case IXEV_TIMER:
        // Only the end timer is handled here; other timer ids go on to IxView.
        if (static_cast<UINT_PTR>(param) == TMID_INTRO_END) {
            KillElementTimer(this, TMID_INTRO_END);
            QueueEnd();
            return 1;
        }
        break;
    case IXEV_DETACHED:
        KillElementTimer(this, TMID_INTRO_END);
        break;
    default:
        break;
    }
    return IxView::OnEvent(code, param);
}

int CIntro::ActionIsInvoked(int code, int, LPARAM)
{
    // Taking these two keeps them from changing anything while the intro is up; every other action
    // goes on.
    return code == ACMD_KEY_MODE || code == FID_EXT_MODEPOPUP ? 1 : 0;
}

int CIntro::TimedLengthMs()
{
    // The caption is the table's last row. Its delay, slide and second twinkle give 1400 + 19 × 50
    // + 7 × 100 = 3050 ms, the extra tick in each being the one that finds the count reached.
    const CIntroLetterSpec& caption = kIntroLetters[std::size(kIntroLetters) - 1];
    return caption.nDelay + (caption.nSlideCount + 1) * kSlideMs + (caption.nReTwinkleCount + 1) * kTwinkleMs;
}

void CIntro::QueueEnd()
{
    // The caption's last twinkle and the end timer both end the intro:
    // whichever comes first queues the end, and only once.
    if (m_bEndQueued)
        return;
    m_bEndQueued = TRUE;
    // The end timer is killed so it can't tick again after the caption has queued the end.
    KillElementTimer(this, TMID_INTRO_END);
    PushGlobalAction(FID_INTRO, AEV_DEFAULT, 0);
}
