// The channel scan of a radio model's bridge: it starts and cancels the
// scan, keeps its progress (the channels in all and searched so far), and
// when the scan ends reloads the band from the bridge, finding the current
// channel and the presets again by their channel names. The scan is a state
// of the model's tuner (RADIO_SCANNING, RADIO_SCANCANCEL). User-interface
// thread only.
#pragma once

#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

#include <vector>

class RadioModel;
struct RadioBand;

class RadioChannelScan {
public:
    explicit RadioChannelScan(RadioModel& model) : m_model(model) {}
    RadioChannelScan(const RadioChannelScan&) = delete;
    RadioChannelScan& operator=(const RadioChannelScan&) = delete;

    int StartScan();
    int StartScanIfEmpty();
    int CancelScan();
    // The band has no plan and no scan was asked for since the source came.
    BOOL NeedsScan() const;
    // The running channel scan's channels in all and searched so far (-1
    // while not known or no scan runs).
    int GetScanTotal() const { return m_nScanTotal; }
    int GetScanSearched() const { return m_nScanSearched; }
    // The last scan ended and found no channel for this band, whatever the
    // band kept from before it.
    BOOL FoundNothing() const { return m_bFoundNothing; }
    // Presets by channel name (after a reload); 0 when too many names.
    int DoPresetByName(RadioBand& band, const IxString& currentName, const std::vector<IxString>& names);

    // ---- Steps of the model ----
    // The bridge's report of the scan's progress (46 began, 49 went on).
    void OnScanProgress(int event);
    void EndScan(BOOL complete);
    // The source went, or the unit cleans up, while a scan runs or is
    // being cancelled: the bridge is told to cancel and the scan ends here
    // (RN_SCANEND 0). The model is idle from then on, so the bridge's
    // cancel report, which comes later, is stale and dropped: without this
    // end the views would never hear that the scan is over.
    void Abandon();
    // The source was given up: a new scan may be asked for.
    void Released() { m_bScanRequested = 0; }

private:
    void ReloadBand();
    BOOL RestoreCurrentByName(RadioBand& band, const IxString& name);

    RadioModel& m_model;
    int m_bScanRequested = 0;
    int m_nScanTotal = -1;
    int m_nScanSearched = -1;
    int m_nCancelScanArgument = 0;
    BOOL m_bFoundNothing = FALSE;
};
