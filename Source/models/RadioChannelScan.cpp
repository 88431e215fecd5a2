// The channel scan of a radio model's bridge and the reload of the band
// after it.
#include "Source/models/RadioChannelScan.h"

#include "Source/devices/tuner/BridgeDevice.h"
#include "Source/models/RadioModel.h"
#include "platform/base/Debug.h"

#include <algorithm>

using devices::TunerResult;

BOOL RadioChannelScan::NeedsScan() const
{
    // A band whose first frequency is negative has no plan.
    return !m_bScanRequested && m_model.m_pBand && m_model.m_pBand->first < 0;
}

BOOL RadioChannelScan::RestoreCurrentByName(RadioBand& band, const IxString& name)
{
    // Names may carry trailing blanks from LoadBand's repeat marking, so a name that is not found
    // is retried shorter: "Jazz" with two blanks first loses one blank while the last two are
    // blanks, then a single last blank, ending at "Jazz".
    std::u16string wanted(name.Text());
    auto find = [&band](const std::u16string& text) {
        for (std::size_t i = 0; i < band.names.size(); ++i)
            if (text == band.names[i].Text())
                return band.first + static_cast<int>(i) * band.step;
        return -1;
    };
    int frequency = find(wanted);
    while (frequency < 0 && wanted.size() >= 3 && wanted.back() == u' ' && wanted[wanted.size() - 2] == u' ') {
        wanted.pop_back();
        frequency = find(wanted);
    }
    if (frequency < 0 && wanted.size() > 1 && wanted.back() == u' ') {
        wanted.pop_back();
        frequency = find(wanted);
    }
    // A name that is not found leaves the current frequency at the band's first and returns FALSE.
    band.current = frequency < band.first ? band.first : frequency;
    return frequency >= band.first;
}

int RadioChannelScan::DoPresetByName(RadioBand& band, const IxString& currentName, const std::vector<IxString>& names)
{
    // Too many names add no preset at all.
    if (static_cast<int>(names.size()) > m_model.m_nPresetCapacity) {
        NKDbgPrintfW(u"!!! ERROR [RadioModel] DoPresetByName() : the given Preset is too many, # of given=[%d]\r\n",
                     static_cast<int>(names.size()));
        return 0;
    }
    auto frequencyOf = [&band](const IxString& text) {
        for (std::size_t i = 0; i < band.names.size(); ++i)
            if (band.names[i].Equals(text))
                return band.first + static_cast<int>(i) * band.step;
        return -1;
    };
    for (const IxString& name : names) {
        const int frequency = frequencyOf(name);
        if (frequency >= 0)
            band.presets.push_back(frequency);
    }
    const int current = currentName.IsEmpty() ? -1 : frequencyOf(currentName);
    const auto it = std::find(band.presets.begin(), band.presets.end(), current);
    // The current preset is the index of the current name's frequency, else -1.
    band.currentPreset = current < 0 || it == band.presets.end() ? -1 : static_cast<int>(it - band.presets.begin());
    return 1;
}

void RadioChannelScan::ReloadBand()
{
    RadioBand* band = m_model.m_pBand;
    if (!band)
        return;
    // The names are read before the band is wiped, because GetChannelName reads this same band
    // through the model.
    std::vector<IxString> presetNames;
    IxString name;
    for (int frequency : band->presets)
        if (m_model.GetChannelName(frequency, name))
            presetNames.push_back(name);
    IxString currentPresetName;
    if (band->currentPreset >= 0)
        m_model.GetChannelName(m_model.GetPresetFrequency(band->currentPreset), currentPresetName);
    IxString currentName;
    m_model.GetChannelName(band->current, currentName);
    // Only the region survives the reset; first and step at -1 mark the band as having no plan
    // until LoadBand fills it.
    const int region = band->region;
    *band = RadioBand{};
    band->first = band->step = -1;
    band->region = region;
    // On failure LoadBand has already sent RN_BANDLOADED 0, and the band stays without a plan.
    if (!m_model.LoadBand(*band))
        return;
    RestoreCurrentByName(*band, currentName);
    DoPresetByName(*band, currentPresetName, presetNames);
    m_model.Notify(RN_BANDLOADED, 0);
}

// ---------------------------------------------------------------------------
// Channel scan

int RadioChannelScan::StartScan()
{
    // The tuner stops even when the bridge then refuses the scan; the model is then idle and 0 is
    // returned.
    m_model.StopTuner();
    if (!m_model.m_pBridge || m_model.m_pBridge->ScanFreq() != TunerResult::Done)
        return 0;
    m_model.m_nState = RADIO_SCANNING;
    // Keeps NeedsScan false until Released.
    m_bScanRequested = 1;
    m_bFoundNothing = FALSE;
    m_nScanTotal = -1;
    m_nScanSearched = -1;
    return 1;
}

int RadioChannelScan::StartScanIfEmpty()
{
    if (m_model.m_nState == RADIO_SCANNING || m_model.m_nState == RADIO_SCANCANCEL || m_model.m_nState == RADIO_TUNING
        || !m_model.m_pBridge)
        return 0;
    // Only a bridge with no file name starts a scan here.
    if (!m_model.m_pBridge->FileName().IsEmpty())
        return 0;
    return StartScan();
}

int RadioChannelScan::CancelScan()
{
    if (m_model.m_nState != RADIO_SCANNING)
        return 0;
    // Stays in RADIO_SCANCANCEL until the bridge's cancel report ends the scan.
    m_model.m_nState = RADIO_SCANCANCEL;
    if (m_model.m_pBridge)
        m_model.m_pBridge->ScanFreqCancel(m_nCancelScanArgument, m_model.m_nModelId);
    return 1;
}

void RadioChannelScan::Abandon()
{
    if (m_model.m_nState != RADIO_SCANNING && m_model.m_nState != RADIO_SCANCANCEL)
        return;
    CancelScan();
    EndScan(FALSE);
}

void RadioChannelScan::OnScanProgress(int event)
{
    // A report that comes after the scan ended is stale.
    if ((m_model.m_nState != RADIO_SCANNING && m_model.m_nState != RADIO_SCANCANCEL) || !m_model.m_pBridge)
        return;
    const devices::TunerScanProgress progress = m_model.m_pBridge->ScanProgress();
    // A total is kept only when it is positive, and the searched count is clamped to it: 37
    // searched of 30 reads 30.
    if (progress.total > 0)
        m_nScanTotal = progress.total;
    if (progress.searched >= 0)
        m_nScanSearched = m_nScanTotal > 0 ? std::min(progress.searched, m_nScanTotal) : progress.searched;
    // A count report sends the total; any other progress report sends the searched count.
    if (event == static_cast<int>(devices::TunerReport::ScanCount))
        m_model.Notify(RN_SCANCOUNT, m_nScanTotal);
    else
        m_model.Notify(RN_SCANFOUND, m_nScanSearched);
}

void RadioChannelScan::EndScan(BOOL complete)
{
    // Only a completed scan with zero found sets FoundNothing.
    m_bFoundNothing = complete && m_model.m_pBridge && m_model.m_pBridge->ScanProgress().found == 0;
    m_model.m_nState = RADIO_IDLE;
    m_nScanTotal = -1;
    m_nScanSearched = -1;
    // The band is reloaded before CompletePresets tops the presets up, and only then do the views
    // hear RN_SCANEND.
    ReloadBand();
    m_model.CompletePresets();
    m_model.Notify(RN_SCANEND, complete ? 1 : 0);
}
