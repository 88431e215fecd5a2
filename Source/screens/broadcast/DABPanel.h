// The DAB screen's page frame (page 3305) with its two pages: the info page
// (11815: the channel's slide picture at the left through the colour key,
// the DAB channel bar at the right, the dynamic text scrolling along the
// bottom) and the video page (11814: the picture over the whole screen
// under the control bar CDABControlBar, child 3309, which stays up: neither
// idle time nor a tap takes it away).
//
// The info page's size button (11812, "full") brings the video page, the
// control bar's (11813, "basic") the info page; the display key does the
// same as the button shown. The seek keys step the channel, the scan key
// starts or cancels the scan. While the module reset notice (11807)
// stands, nothing of it is heard. User-interface thread only.
#pragma once

#include "Lib_cpp/controls/FrameView.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/ui/BroadcastVideoPanel.h"
#include "platform/base/Types.h"

class RadioModel;

// The control bar of the video page: the DAB title, the size button
// offering the info page, the right column and the channel bar.
class CDABControlBar : public IxView {
public:
    explicit CDABControlBar(RadioModel* model);

    int OnCreate(const IxElementParams* params) override;

private:
    RadioModel* m_pModel; // the page holds the reference
};

// What the two pages share: the picture through the colour key, the
// position "k/n" in the channel bar's label, and going dark when the DMB
// or Bluetooth screen starts.
class CDABPage : public CBroadcastVideoPanel {
public:
    static constexpr int kIdleMs = 5000;

    // mode: the model's video mode the page asks for when it comes.
    CDABPage(RadioModel* model, int mode);
    ~CDABPage() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // "k/n": the current channel's place among the band's channels; empty
    // without a current channel.
    void ShowPosition();
    // A radio's page keeps its control bar: the title, the channels and the
    // keys are what tells the driver what plays, and most stations send no
    // slide show to uncover (the page would stand black over a playing
    // station).
    BOOL KeepsControls() const override { return TRUE; }

protected:
    virtual void Attach();
    virtual void Detach();
    RadioModel* Model() const { return m_pDab; }
    // What the page hears from its attach to its detach (a subclass adds
    // its codes when it is made).
    IxListenScope& Listening() { return m_listen; }

private:
    RadioModel* m_pDab; // held by the video panel base
    const int m_nMode;
    IxListenScope m_listen;
};

// The info page (11815).
class CDABInfoPage : public CDABPage {
public:
    static constexpr int kTextDelayMs = 3000;
    static constexpr int kTextStepMs = 100;

    explicit CDABInfoPage(RadioModel* model);

    int OnCreate(const IxElementParams* params) override;
    // The dynamic text of the tuned channel (clear: none).
    void ShowText(BOOL clear);

protected:
    void Attach() override;
};

// The video page (11814).
class CDABVideoPage : public CDABPage {
public:
    explicit CDABVideoPage(RadioModel* model);
    ~CDABVideoPage() override;

    int OnCreate(const IxElementParams* params) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
};

class CDABPanel : public IxFrameView {
public:
    static constexpr int kPageBlankMs = 500;

    // The model gets a reference.
    explicit CDABPanel(RadioModel* model);
    ~CDABPanel() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // The info page with video mode 1, else the video page.
    void ShowPageOfMode();
    // One of the two pages, after the picture went dark for 500 ms.
    void ShowPage(int id);
    CDABInfoPage* GetInfoPage() const { return m_pInfo; }
    CDABVideoPage* GetVideoPage() const { return m_pVideo; }

private:
    void Attach();
    void Detach();

    IxRef<RadioModel> m_pModel;
    CDABInfoPage* m_pInfo = nullptr;
    CDABVideoPage* m_pVideo = nullptr;
    IxListenScope m_listen; // the panel's codes and the scan key, from attach to detach
};
