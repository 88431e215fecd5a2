// The popups of the broadcast screens:
//
// - CSearchProgress: the width of a search's progress bar. For the radio it
//   follows the frequency the search reached from where it began, across
//   the band's end when the search wraps; a report of the start itself (the
//   search came round) fills the bar. A band without a step (or of one
//   frequency) counts as one step and never divides by zero. For DMB and
//   DAB it follows the channels searched of a total.
// - CBroadcastSearchPopup: the progress popup over the whole screen with its
//   cancel button (3832 on the radio, 3502 on DMB and DAB) and the bar.
// - CBroadcastMessagePopup: the DMB and DAB screens' three messages (no
//   channel found; search again?; reception reset), each closing itself
//   after its time-out with notice 4102 to its owner; OK sends notice 4096,
//   cancel queues 4099.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Types.h"

class IxImage;
class RadioModel;

class CSearchProgress {
public:
    static constexpr int kBarWidth = 374;

    // The radio: the band's plan and where the search began. A new start
    // begins a new count.
    int RadioReport(int start, int lowest, int highest, int step, int reached);
    // DMB and DAB: done of total channels.
    int ChannelReport(int done, int total);

    int GetWidth() const { return m_nWidth; }
    int GetTotalSteps() const { return m_nTotal; }

private:
    int Width(int done);

    int m_nStart = -1;
    int m_nLowest = 0;
    int m_nHighest = 0;
    int m_nStep = 0;
    int m_nTotal = -1;
    int m_nWidth = 0;
};

class CBroadcastSearchPopup : public IxView {
public:
    // mode 0 the radio, else DMB or DAB. The model gets a reference.
    CBroadcastSearchPopup(int mode, RadioModel* model, int startFrequency);
    ~CBroadcastSearchPopup() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    // The radio model's notice 214: the frequency the search reached.
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    void Draw(IxPaintRecord* record) override;

    // A report of the search: the frequency reached (radio) or the channels
    // done (DMB, DAB, of total).
    void UpdateProgress(int value, int total = 0);
    int GetBarWidth() const { return m_progress.GetWidth(); }

    static constexpr RECT kBar{63, 386, 63 + CSearchProgress::kBarWidth, 396};

private:
    int m_nMode;
    IxRef<RadioModel> m_pModel;
    int m_nStart;
    CSearchProgress m_progress;
    IxRef<IxImage> m_pBar;
    IxListenScope m_listen; // the model's reports, from attach to detach
};

class CBroadcastMessagePopup : public IxView {
public:
    enum : int { NoChannel = 1, SearchAgain = 2, Reset = 3 };
    // timeoutMs 0: up until a button is pressed or the screen removes it.
    CBroadcastMessagePopup(int kind, int timeoutMs);
    ~CBroadcastMessagePopup() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // The time-outs the screens give.
    static constexpr int kSearchAgainMs = 5000;
    static constexpr int kResetMs = 12000;

private:
    void Close();

    int m_nKind;
    int m_nTimeout;         // its address is the timer's id
    IxListenScope m_listen; // its buttons, from attach to detach
};
