// The DMB (page 5218) and DAB (page 5219) pages of the picture-in-picture
// layer: beside the map, the source's title and the channel's name, the
// picture in its window (DMB 400 x 300 under the top bar, DAB 320 x 240 in
// the middle of its panel) or the dark cover while no picture comes, the
// scan's message line, the DAB broadcast text, the channel buttons, the
// button back to the full screen, the mute symbol, the cover while the car
// moves, and the reception-reset popup.
//
// The channel keys press and release the channel buttons and post their
// actions (only while no scan runs): "up" is the button of the channel
// before in the list (3740), "down" the one after (3741), as on the full
// screens; the channel's name turns yellow when they are posted, red while
// a channel is tuned and white again when it plays. The scan key starts or
// cancels the channel scan. When the module had to be reset, the popup
// shows for 12 s (keys and notices go on to the radio view meanwhile),
// then 3508 is posted, on which the page tunes its channel again: the
// module comes back from its reset tuned to nothing.
//
// The contents are built at each activation; the model, taken at the first
// build, stays with the page. User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/models/RadioVideo.h"
#include "Source/ui/RadioViewVariants.h"

class CPIPResetPopup : public IxView {
public:
    int OnCreate(const IxElementParams* params) override;

    static const WCHAR kFirstLine[];
    static const WCHAR kSecondLine[];
};

class CBroadcastPIP : public CRadioPIPView {
public:
    int OnCreate(const IxElementParams* params) override;
    // Attach: the keys heard, the picture started when it is not on; the
    // reset message's time.
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    // The picture in the page's window; the full screen's size stays.
    void ShowVideo() override;
    // The cover while the car moves, over the picture only.
    void ShowDrivingLock(BOOL on) override;
    // The window or its cover as the model's video stands.
    void BindChildren() override;
    // No popup: the message line tells the scan.
    IxElement* MakeScanPopup() override { return nullptr; }

    BOOL IsDmb() const { return m_bDmb; }
    BOOL IsResetShown() const;
    // The window's rectangle on the screen.
    RECT VideoRect() const;
    UINT_PTR ResetTimerId() const { return IxTimerId(&m_nResetMs); }

    static const WCHAR kScanText[];
    static constexpr COLORREF kVideoKey = 0xF800F8;
    static constexpr COLORREF kVideoOff = 0x080000;

protected:
    CBroadcastPIP(bool dmb, RadioModel* model);

private:
    // A channel key or the scan key; TRUE when it was one.
    BOOL OnHeardKey(int code, int kind);
    void ShowResetPopup();
    void EndResetMessage();
    void ShowBroadcastText(BOOL clear);
    void SetNameFont(int slot);
    BOOL IsVideoOn() const;
    void ReportVideo(BOOL on);
    // The window in the page.
    RECT WindowBox() const;

    const bool m_bDmb;
    int m_nResetMs;         // its address is the reset message's timer id
    BOOL m_bPlaced = FALSE; // the picture is in the page's window
    IxListenScope m_keys;
};

class CDMBPIP : public CBroadcastPIP {
public:
    explicit CDMBPIP(RadioModel* model = nullptr) : CBroadcastPIP(true, model) {}
};

class CDABPIP : public CBroadcastPIP {
public:
    explicit CDABPIP(RadioModel* model = nullptr) : CBroadcastPIP(false, model) {}
};
