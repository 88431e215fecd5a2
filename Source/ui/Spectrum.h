// The level meter of the music, iPod and disc screens and of the spectrum
// screen saver: CSpectrum reads the band levels of the audio processor
// "ASP1:" at its interval (timer TM_SPECTRUM, started by ACMD_METERSTART and
// stopped by ACMD_METERSTOP) and shows them in columns of stacked segment
// pictures (CSpectrumBar, one per column, ids SPECTRUM_BAR_FIRST + column).
//
// The driver exchange: a selection frame makes the meter follow one band; a
// read answers its level word (1.23 fixed point), which becomes a level 0-20
// by its decibels (SpectrumLevelOf). User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Containers.h"
#include "Lib_cpp/core/DeviceHandle.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/ui/AudioWidgetCodes.h"
#include "platform/base/Types.h"

#include <vector>

class IxImage;

// The level 0-20 of a level word: 20 log10(word / 2^23), truncated and at
// least -100 dB, counted against the meter's thresholds.
int SpectrumLevelOf(DWORD word);

// One column: segment i (0 at the bottom) uses picture i; segments 0 to the
// level are lit, -1 lights none.
class CSpectrumBar : public IxElement {
public:
    // Each picture gets a reference of the column.
    CSpectrumBar(IxImage* const* segments, int count);

    int Layout(LPARAM arg) override;
    void Draw(IxPaintRecord* record) override;
    // IXP_FRAME: the level (below -1 taken as -1, above the top as the top).
    int SetProperty(int id, LPARAM value) override;
    int Query(int code, LPARAM* out) override;

    int GetLevel() const { return m_nLevel; }
    int GetSegmentCount() const { return static_cast<int>(m_images.size()); }
    // Segment i's rectangle in the column.
    RECT SegmentRect(int i) const;

private:
    std::vector<IxRef<IxImage>> m_images;
    int m_nLevel = -1;
    int m_nGap = 0;
    int m_nSegmentWidth = 0;
    int m_nSegmentHeight = 0;
};

class CSpectrum : public IxView {
public:
    // names: the segment pictures, lowest first; columns of them side by
    // side; a measurement every intervalMs.
    CSpectrum(const IxStringArray& names, int columns, int intervalMs);
    ~CSpectrum() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // Makes the meter follow band 1-7; FALSE for another band or a failed
    // write.
    BOOL SelectionLevelMeter(int band);
    // The followed band's level 0-20; 0 when the driver is closed or fails.
    int ReadLevelMeter();
    // One measurement: every column from the bands.
    void Measure();
    // Every column dark.
    void ClearColumns();
    BOOL IsRunning() const { return m_bRunning; }
    BOOL IsOpen() const { return m_hAudio.IsOpen(); }

private:
    // The level of band index 0-6, or of the virtual position 7.
    int BandLevel(int index);
    void SetColumn(int column, int level);
    void Stop();

    IxStringArray m_names{8};
    int m_nColumns;
    IxDeviceHandle m_hAudio;
    int m_nInterval;
    BOOL m_bRunning = FALSE;
    IxListenScope m_listen; // the meter's start and stop, from attach to detach
};
