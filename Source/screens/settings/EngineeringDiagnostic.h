// The engineering screen's diagnostic page (13332): five checks, one every
// 200 ms after the page is shown, each writing its result row: the FM
// tuner takes 91.90 MHz, the Bluetooth module has a version, the two SD
// cards, the hard disk, the camera signal. The checks run once per page
// object (showing the page again does not repeat them); the device events
// and the camera signal rewrite their rows while the page lives.
//
// The card and storage flags start from the devices' states when the page
// is built and follow the device events after.
//
// The FM tuner and the Bluetooth module are reached through a probe: by
// default the unit's FM radio model (tuned, then read after the settle
// time) and no Bluetooth version (nothing on the unit keeps the module's
// version yet, so that check fails); a test or a later part of the unit
// installs its own (SetEngineeringProbe).
// User-interface thread only.
#pragma once

#include "Lib_cpp/core/String.h"
#include "Source/screens/settings/EngineeringPages.h"
#include "platform/base/Types.h"

class IEngineeringProbe {
public:
    virtual ~IEngineeringProbe() = default;
    // Tunes the FM band to the frequency (10 kHz units); 0 without a tuner.
    virtual BOOL TuneFm(int frequency) = 0;
    // The frequency the FM tuner is on; -1 without a tuner.
    virtual int FmFrequency() = 0;
    // The Bluetooth module's version text (empty when unknown).
    virtual IxString BluetoothVersion() = 0;
};

// The probe the diagnostic uses (owned by the caller; null: the default).
void SetEngineeringProbe(IEngineeringProbe* probe);
// The installed probe, else the default one.
IEngineeringProbe& GetEngineeringProbe();

class CEngineering_Diagnostic : public CEngineeringPage {
public:
    enum : int {
        ID_FM = 13321,
        ID_BLUETOOTH = 13322,
        ID_SDCARDS = 13323,
        ID_STORAGE = 13324,
        ID_CAMERA = 13325,
    };
    enum : UINT_PTR { TIMER_STEP = 12 };
    static constexpr int kStepMs = 200;
    static constexpr int kSteps = 5;
    static constexpr int kFmTestFrequency = 9190;
    static constexpr int kFmSettleMs = 500;
    static constexpr int kAudioSettleMs = 1000;

    CEngineering_Diagnostic();

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int, int, LPARAM) override { return 0; }

    int Step() const { return m_nStep; }
    // The SD card and storage flags (device events, kept for the process).
    static void SetDevicePresent(int device, BOOL present);
    // The rows of the cards and the storage rewritten from the flags.
    void ShowCards(BOOL repaint);
    void ShowStorage(BOOL repaint);
    void ShowCameraSignal(BOOL signaled, BOOL repaint);

private:
    // The picture, the five rows "Checking"; the device status is read and
    // the flags start from the devices' states.
    void AddElements() override;
    void RunStep(int step);

    int m_nStep = 0;
};
