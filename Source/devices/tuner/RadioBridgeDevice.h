// The FM/AM radio bridge: drives the micom tuner through the shared tuner
// port. Power and band on activation, tuning and stopping on the calling
// (user-interface) thread; the seek and best-station-memory (BSM) searches
// on the worker, which waits for the micom's "NECMICOM_RADIO_CMD_END_EVENT"
// (a search report is ready) and ends a search that stays silent for
// 200 ms. Reports: Error, Tuned, StationFound, SearchEnded, BsmStarted.
#pragma once

#include "Source/base/ModelCodes.h"
#include "Source/devices/tuner/BridgeDevice.h"

#include "platform/base/Types.h"
#include "platform/io/MicomDriver.h"

#include <vector>

namespace devices {

class XxTunerPort;

// Model ids the radio bridges announce on activation.
inline constexpr DWORD kFmModelId = MODELID_FM;
inline constexpr DWORD kAmModelId = MODELID_AM;
// The micom event that carries the stereo indication: its record's second
// word names the tuner's stereo notice, the third is 1 for stereo.
inline constexpr int kMicomTunerEvent = 4135;
inline constexpr DWORD kStereoNotice = static_cast<DWORD>(MicomNotice::RadioStMono);
inline constexpr DWORD kSearchSilenceMs = 200;
inline constexpr DWORD kTuneSettleMs = 50;
inline constexpr LPCWSTR kRadioCommandEndEvent = u"NECMICOM_RADIO_CMD_END_EVENT";
inline constexpr LPCWSTR kBsmCancelEvent = u"BSM_CANCEL_EVENT";

enum class SearchState : int {
    None = 0,
    BsmRequested = 1,
    BsmRunning = 2,
    ReadingFinal = 3,
    SeekUp = 4,
    SeekDown = 5,
};

class XxRadioBridgeDevice : public XxBridgeDevice {
public:
    XxRadioBridgeDevice(bool fm, int mode, IxNotifyTarget* target);
    ~XxRadioBridgeDevice() override;

    int Execute() override;

    bool GetBand(int bandNumber, TunerBandPlan* plan) override;
    TunerResult SetRegion(int region) override;
    int GetStationName(int frequency, IxString* name) override;
    TunerResult Initialize(DWORD startWord) override;
    void Cleanup() override;
    void Activate(bool on, int status) override;
    // The radio screens set it on the shared port when they take the source
    // over from each other; the next Activate(on) of either band ends it.
    void KeepPoweredThroughSwitch() override;
    TunerResult SetFreq(int frequency) override;
    TunerResult Stop() override;
    void Event(int code, const DWORD* data, std::size_t words) override;
    TunerResult GetStatus(TunerStatus* status) override;
    TunerResult StartSeek(SearchKind kind, bool up) override;
    void EndSeek(SearchKind kind, bool report) override;
    TunerResult TakeFoundList(std::vector<FoundStation>* list, int flag) override;

    bool IsFm() const { return m_bFm; }
    bool IsActive() const;
    SearchState State() const;

private:
    static bool IsSeek(SearchState state) { return state == SearchState::SeekUp || state == SearchState::SeekDown; }
    static bool IsBsm(SearchState state)
    {
        return state == SearchState::BsmRequested || state == SearchState::BsmRunning;
    }
    // Sets the state and answers the one before, under the lock.
    SearchState Exchange(SearchState state);
    // Reports SearchEnded unless the search was already ended, and ends it.
    void EndSearch();
    // Reads one report; false when the search is over.
    bool TakeReport();
    int RunBsm();
    int RunSeek(bool up);
    // Makes the event the first time, resets it after.
    static void CreateOrReset(HANDLE* event, LPCWSTR name);
    // The connection-status driver's AM filter switch.
    static void SetTunerFilter(BYTE value);

    const bool m_bFm;
    XxTunerPort* m_pPort = nullptr;
    std::vector<FoundStation> m_found;
    bool m_bStereo = false;
    bool m_bActive = false;
    SearchState m_state = SearchState::None;
    HANDLE m_hCommandEnd = INVALID_HANDLE_VALUE;
    HANDLE m_hBsmCancel = INVALID_HANDLE_VALUE;
};

} // namespace devices
