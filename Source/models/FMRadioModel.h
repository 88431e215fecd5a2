// The FM (model id 8202) and AM (8205) radio models: a RadioModel of three
// bands of eight presets over the FM/AM radio bridge, with the last-status
// record "Wren_FMRadio.reg" / "Wren_AMRadio.reg" (RadioRecord.h) and the
// copies the micom keeps in its status block (band, and per band the
// current frequency, preset index and region), which follow a tune after
// a second. The found list of the current band (the stations of the last
// best-station-memory search, kept ascending) is stepped through by
// TuneNextListed. User-interface thread only.
#pragma once

#include "Source/models/LastStatusFile.h"
#include "Source/models/RadioModel.h"
#include "Source/models/RadioRecord.h"

inline constexpr int kRadioBandCount = 3;
inline constexpr int kRadioPresetCount = 8;
inline constexpr int kRadioVideoReadyMs = 5000;
inline constexpr int kRadioBlockDelayMs = 1000;
inline constexpr DWORD kRadioBlockSendWaitMs = 50;
inline constexpr int kRadioGroupId = 1;

class CFmAmRadioModel : public RadioModel, public IxListedStations {
public:
    // Loads the record (LoadLastStatus); the bridge is owned from here on.
    CFmAmRadioModel(bool fm, devices::XxBridgeDevice* bridge);
    ~CFmAmRadioModel() override;

    bool IsFm() const { return m_bFm; }
    BYTE* GetStatus() const { return m_record.GetPayload(); }

    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    LRESULT MessageIsInvoked(int message, LPARAM parameter) override;

    // The record into the bands (then the status block's copies); false
    // when the defaults had to be taken.
    BOOL LoadLastStatus() override;
    void SaveLastStatus(int reason, int value) override;
    void RadioListUpkeep(int mode, int frequency = -1) override;
    // The defaults into the record, written.
    void SystemInit();
    // The next (up) or previous station of the current band's found list,
    // round its ends.
    int TuneNextListed(BOOL up) override;
    // The same station made the current frequency without tuning it yet
    // (TuneCurrent tunes it; a tune still running retunes to it when it is
    // confirmed): the station, or -1 without a list or while a scan runs.
    int SelectNextListed(BOOL up) override;
    // The source goes to the other band's screen: the tuner the two bands
    // share stays powered through the switch.
    void KeepTunerPoweredThroughSwitch();

private:
    class CRecord : public LastStatusFile {
    public:
        explicit CRecord(bool fm) : LastStatusFile(kRadioRecordSize), m_bFm(fm) {}

    protected:
        void DefaultPayload(BYTE* payload, DWORD size) override;

    private:
        const bool m_bFm;
    };

    // The station TuneNextListed steps to; -1 without a list.
    int NextListed(BOOL up) const;
    void TakeRecord(const RadioRecord& record);
    void TakeBlock0();
    RadioRecord MakeRecord() const;
    void WriteRecord();
    void ArmBlockTimer();
    void SendBlockCurrent();
    const WCHAR* Tag() const;

    const bool m_bFm;
    CRecord m_record;
    int m_nBlockDelay = kRadioBlockDelayMs; // its address is the block timer's id
};

class CFMRadioModel : public CFmAmRadioModel {
public:
    explicit CFMRadioModel(devices::XxBridgeDevice* bridge) : CFmAmRadioModel(true, bridge) {}
};

class CAMRadioModel : public CFmAmRadioModel {
public:
    explicit CAMRadioModel(devices::XxBridgeDevice* bridge) : CFmAmRadioModel(false, bridge) {}
};

// The models of the model center, made with their bridge and started on
// first use; each call adds a reference for the caller. Null on failure.
CFMRadioModel* GetFMRadioModel();
CAMRadioModel* GetAMRadioModel();
