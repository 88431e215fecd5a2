/*
 * Drives a column meter of level bars from an audio level-meter device. CSpectrum opens the device
 * on attach and creates its bars as children with shared segment images. On each interval timer it
 * selects a band with a write, reads that band's level word back, maps it through SpectrumLevelOf
 * and sets the result as a bar's frame property. Detach stops the timer, clears the bars and
 * closes the device. CSpectrumBar draws segments from the bottom up to its level and invalidates
 * only the segments that changed.
 */
#include "Source/ui/Spectrum.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/Draw.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/base/UnitLink.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/io/AudioMeter.h"
#include "platform/io/Io.h"
#include "platform/io/MicomDriver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The decibels each level needs, from level 1 up; above kTopThreshold is
// the top level.
constexpr int kThresholds[]
    = {-54, -50, -47, -46, -45, -44, -43, -42, -41, -40, -39, -38, -37, -36, -35, -33, -31, -29, -26};
constexpr int kTopThreshold = -24;
constexpr int kFloorDb = -100;
// The virtual band after the seven: band 7's level less band 1's.
constexpr int kVirtualBand = 7;
// The driver's settle time between requests.
constexpr DWORD kSettleMs = 1;

// A null image, or one that reports no size, gives 0x0.
SIZE ImageSize(IxImage* image)
{
    SIZE size{0, 0};
    if (image)
        image->Query(IXIQ_SIZE, reinterpret_cast<INT_PTR>(&size));
    return size;
}

} // namespace

int SpectrumLevelOf(DWORD word)
{
    int db = kFloorDb;
    // Example: a word equal to kMeterUnity is 0 dB and so the top level; a zero word is taken as
    // -100 dB and gives level 0. The cast truncates, so -45.7 dB counts as -45.
    if (word > 0) {
        const double x = static_cast<double>(word) / static_cast<double>(kMeterUnity);
        db = std::max(kFloorDb, static_cast<int>(20.0 * std::log10(x)));
    }
    if (db > kTopThreshold)
        return kSpectrumLevels;
    // The level is the count of thresholds met: -45 dB meets five (-54 to -45), and exactly -24 dB
    // meets all 19.
    int level = 0;
    for (int threshold : kThresholds) {
        if (db >= threshold)
            ++level;
    }
    return level;
}

// ---------------------------------------------------------------------------
// One column

CSpectrumBar::CSpectrumBar(IxImage* const* segments, int count)
{
    for (int i = 0; i < count; ++i) {
        // Null segment images are skipped; every segment takes the first image's size.
        if (segments[i])
            m_images.push_back(IxRef<IxImage>::Share(segments[i]));
    }
    const SIZE size = ImageSize(m_images.empty() ? nullptr : m_images[0].Get());
    m_nSegmentWidth = size.cx;
    m_nSegmentHeight = size.cy;
}

int CSpectrumBar::Layout(LPARAM)
{
    const int count = GetSegmentCount();
    // Example: a height of 100 with five 16-pixel segments leaves (100 - 80) / 4 = 5 pixels
    // between segments.
    m_nGap = count > 1 ? (Height() - count * m_nSegmentHeight) / (count - 1) : 0;
    return 1;
}

RECT CSpectrumBar::SegmentRect(int i) const
{
    // Segment 0 sits at the bottom: with the numbers above it spans 84..100, and segment 4 spans
    // 0..16.
    const int top = Height() - m_nGap * i - (i + 1) * m_nSegmentHeight;
    return RECT{0, top, m_nSegmentWidth, top + m_nSegmentHeight};
}

void CSpectrumBar::Draw(IxPaintRecord* record)
{
    if (!record)
        return;
    // Level -1 draws nothing; level 0 draws the bottom segment.
    for (int i = 0; i <= m_nLevel && i < GetSegmentCount(); ++i)
        m_images[i]->Draw(record->dc, SegmentRect(i), &record->clip);
}

int CSpectrumBar::SetProperty(int id, LPARAM value)
{
    if (id != IXP_FRAME)
        return IxElement::SetProperty(id, value);
    // The frame property is the level, clamped to -1..count-1.
    const int level = std::clamp(static_cast<int>(value), -1, GetSegmentCount() - 1);
    if (level == m_nLevel)
        return 1;
    const int before = m_nLevel;
    m_nLevel = level;
    // Hidden or waiting for its layout: the level is drawn with the column.
    if (IsHiddenOrLaidOut() || HasFlag(IXF_UPDATEPENDING))
        return 1;
    // Only the band between the old and the new top segment changes.
    const int low = std::min(before, level) + 1;
    const int high = std::max(before, level);
    // Example: going from level 2 to 5, the invalid band runs from the top of segment 5 to the
    // bottom of segment 3.
    RECT band = SegmentRect(high);
    band.bottom = SegmentRect(low).bottom;
    InvalidateArea(&band, 0);
    return 1;
}

int CSpectrumBar::Query(int code, LPARAM* out)
{
    if (code == IXQ_CURFRAME)
        return m_nLevel;
    return IxElement::Query(code, out);
}

// ---------------------------------------------------------------------------
// The meter

CSpectrum::CSpectrum(const IxStringArray& names, int columns, int intervalMs)
    : m_nColumns(std::clamp(columns, 0, kSpectrumColumns)),
      m_nInterval(intervalMs), m_listen{{ACMD_METERSTART, AEV_DEFAULT}, {ACMD_METERSTOP, AEV_DEFAULT}}
{
    for (int i = 0; i < names.Count(); ++i)
        m_names.Add(names.At(i));
}

CSpectrum::~CSpectrum() = default;

int CSpectrum::OnCreate(const IxElementParams* params)
{
    const int r = IxView::OnCreate(params);
    IxArray<IxImage*> images{8};
    for (int i = 0; i < m_names.Count(); ++i)
        images.Add(new IxBitmapImage(m_names.TextAt(i), IXLM_NOW));
    const int width = ImageSize(images.At(0)).cx;
    // Example: a 200-wide meter with seven 20-pixel columns leaves (200 - 140) / 6 = 10 between
    // them, putting column i at x = 30i.
    const int gap = m_nColumns > 1 ? (Width() - m_nColumns * width) / (m_nColumns - 1) : 0;
    for (int i = 0; i < m_nColumns; ++i) {
        auto* bar = new CSpectrumBar(images.Count() ? &images[0] : nullptr, images.Count());
        bar->SetId(SPECTRUM_BAR_FIRST + i);
        bar->SetRectNow(RECT{(width + gap) * i, 0, (width + gap) * i + width, Height()});
        AddChild(bar);
    }
    // Each bar took its own references, so the ones made here are dropped.
    for (int i = 0; i < images.Count(); ++i)
        images[i]->Release();
    return r;
}

LRESULT CSpectrum::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED) {
        NKDbgPrintfW(u"AudioDsp_open\r\n");
        m_hAudio.Open(u"ASP1:");
        m_listen.Listen(this, TRUE);
    } else if (code == IXEV_DETACHED) {
        m_listen.Listen(this, FALSE);
        if (IxGetKernel())
            IxKillTimer(this, TM_SPECTRUMMICOM);
        Stop();
        m_hAudio.CloseHandleSafe();
    } else if (code == IXEV_TIMER && static_cast<UINT_PTR>(param) == TM_SPECTRUM) {
        Measure();
        return 1;
    } else if (code == IXEV_TIMER && static_cast<UINT_PTR>(param) == TM_SPECTRUMMICOM) {
        // On the micom timer, the unit's micom link gets a reset request.
        GetUnitLink().m_hMicom.Ioctl(static_cast<DWORD>(MicomIoctl::Reset), nullptr, 0, nullptr, 0, nullptr);
        return 1;
    }
    return IxView::OnEvent(code, param);
}

int CSpectrum::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (kind == AEV_DEFAULT && code == ACMD_METERSTART) {
        // m_bRunning records whether the timer could be set.
        m_bRunning = IxSetTimer(this, TM_SPECTRUM, m_nInterval);
        return 0;
    }
    if (kind == AEV_DEFAULT && code == ACMD_METERSTOP) {
        Stop();
        return 0;
    }
    return IxView::ActionIsInvoked(code, kind, param);
}

void CSpectrum::Stop()
{
    IxKillTimer(this, TM_SPECTRUM);
    m_bRunning = FALSE;
    ClearColumns();
}

void CSpectrum::ClearColumns()
{
    for (int i = 0; i < m_nColumns; ++i)
        SetColumn(i, -1);
}

void CSpectrum::SetColumn(int column, int level)
{
    if (IxElement* bar = FindElement(IXFIND_ID, SPECTRUM_BAR_FIRST + column, nullptr, this, this))
        bar->SetProperty(IXP_FRAME, level);
}

BOOL CSpectrum::SelectionLevelMeter(int band)
{
    // Bands run from 1 to kMeterBands; an out-of-range band writes nothing.
    if (band < 1 || band > static_cast<int>(kMeterBands)) {
        NKDbgPrintfW(u"ERROR: %s line %d: ", u"Spectrum.cpp", __LINE__);
        NKDbgPrintfW(u"Eq_Get_Table_Vlaue >>>>>?? [%d] \r\n", band);
        return FALSE;
    }
    BYTE frame[kMeterSelectSize] = {};
    std::memcpy(frame, kMeterSelectHeader, kMeterHeaderSize);
    // Only the selected band's word is set, big-endian, to kMeterUnity; the other words stay zero.
    BYTE* word = frame + kMeterHeaderSize + (band - 1) * kMeterWordSize;
    word[0] = static_cast<BYTE>(kMeterUnity >> 24);
    word[1] = static_cast<BYTE>(kMeterUnity >> 16);
    word[2] = static_cast<BYTE>(kMeterUnity >> 8);
    word[3] = static_cast<BYTE>(kMeterUnity);
    if (!m_hAudio.IsOpen())
        return FALSE;
    DWORD written = 0;
    return WriteFile(m_hAudio.Handle(), frame, kMeterSelectSize, &written, nullptr);
}

int CSpectrum::ReadLevelMeter()
{
    if (!m_hAudio.IsOpen()) {
        NKDbgPrintfW(u"[CSpectrum]ReadLevelMeter() INVALID_HANDLE_VALUE \r\n");
        return 0;
    }
    // The header goes first; the driver puts the level word after it, within
    // the size it is given.
    BYTE buffer[kMeterReadSize] = {};
    std::memcpy(buffer, kMeterReadHeader, kMeterHeaderSize);
    DWORD read = 0;
    if (!ReadFile(m_hAudio.Handle(), buffer, kMeterReadSize, &read, nullptr)) {
        NKDbgPrintfW(u"ReadLevelMeter Failed \r\n");
        return 0;
    }
    // Only a read of exactly one level word counts; every failure gives level 0.
    if (read != kMeterWordSize) {
        NKDbgPrintfW(u"ReadLevelMeter Failed dwReadSize[%d] \r\n", static_cast<int>(read));
        return 0;
    }
    const BYTE* p = buffer + kMeterHeaderSize;
    // The word is read big-endian, as SelectionLevelMeter writes it.
    const DWORD word = (DWORD{p[0]} << 24) | (DWORD{p[1]} << 16) | (DWORD{p[2]} << 8) | DWORD{p[3]};
    const int level = SpectrumLevelOf(word);
    if (level < 0 || level > kSpectrumLevels) {
        NKDbgPrintfW(u"!!! Level Meter Error !!! \r\n");
        return 0;
    }
    return level;
}

int CSpectrum::BandLevel(int index)
{
    // Indices from 7 up give band 7's level less band 1's, at least 0, at the cost of two device
    // round trips.
    if (index >= kVirtualBand)
        return std::max(0, BandLevel(kVirtualBand - 1) - BandLevel(0));
    SelectionLevelMeter(index + 1);
    Sleep(kSettleMs);
    return ReadLevelMeter();
}

void CSpectrum::Measure()
{
    // Columns pair up on bands. Even column k shows band k/2, and odd column k+1 shows the average
    // of bands k/2 and k/2+1, each set one lower so that level 0 leaves a column empty. Example: a
    // = 6 and b = 9 give columns 5 and 6.
    for (int k = 0; k < m_nColumns; k += 2) {
        Sleep(kSettleMs);
        const int a = BandLevel(k / 2);
        SetColumn(k, a - 1);
        if (k + 1 < m_nColumns) {
            const int b = BandLevel(k / 2 + 1);
            SetColumn(k + 1, (a + b) / 2 - 1);
        }
    }
}
