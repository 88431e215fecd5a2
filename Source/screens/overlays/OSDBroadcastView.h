// The DMB (5218) and DAB (5219) title bars: the source's title picture, the
// mute indicator and the channel's name, grey while a channel is tuned,
// yellow while a key steps through the channels and white when it plays.
// The channel keys post the channel buttons' actions (only while no scan
// runs): "up" is the channel before in the list (3740), "down" the one
// after (3741), as on the full screens; the scan key starts or cancels the
// channel scan, whose indicator stands at the bar's right. The DAB bar
// hears the remote's and the steering wheel's channel keys only as plain
// actions, the seek keys in every phase.
//
// When the module had to be reset, the bar shows the reset message in
// place of the channel for 12 s and keeps itself up meanwhile (it asks to
// be shown every 2.5 s); keys and notices go on to the radio view alone.
// At its end the channel is back, 3508 is posted and the bar shows the
// channel for its five seconds.
//
// The model is the DMB or DAB model, taken when the bar is first built and
// kept after. User-interface thread only.
#pragma once

#include "Source/screens/overlays/OSDBarParts.h"
#include "Source/ui/RadioViewVariants.h"

class COSDBroadcastView : public CRadioOSDView {
public:
    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    // No popup over the bar: the indicator tells the scan.
    IxElement* MakeScanPopup() override { return nullptr; }

    BOOL IsDmb() const { return m_bDmb; }
    BOOL IsResetShown() const;
    UINT_PTR ResetTimerId() const { return IxTimerId(&m_nResetMs); }
    UINT_PTR ReshowTimerId() const { return IxTimerId(&m_nReshowMs); }

    static const WCHAR kResetText[];
    static const WCHAR kScanText[];

protected:
    COSDBroadcastView(bool dmb, RadioModel* model);

private:
    // A key the bar hears; TRUE when it acted on it.
    BOOL OnSourceKey(int code, int kind);
    void ShowResetMessage();
    void EndResetMessage();

    const bool m_bDmb;
    int m_nResetMs;  // its address is the reset message's timer id
    int m_nReshowMs; // its address is the timer that keeps the bar up meanwhile
    IxListenScope m_keys;
};

class COSDDMBView : public COSDBroadcastView {
public:
    explicit COSDDMBView(RadioModel* model = nullptr) : COSDBroadcastView(true, model) {}
};

class COSDDABView : public COSDBroadcastView {
public:
    explicit COSDDABView(RadioModel* model = nullptr) : COSDBroadcastView(false, model) {}
};
