// The manager page of the DVD screen: it tells what the deck does while no
// disc plays (no disc, ejected, ejecting, inserting, reading), reports an
// unreadable disc, a disc of another region and a deck that did not start,
// and hands over to the page of the disc's kind once the deck knows it.
// Without a disc, or with the tray opening or open, it leaves the DVD
// source 3 s after it came up unless the deck begins reading; a failed
// disc's message stays 2 s (the user-interface thread waits, the message
// painted first), then the shell takes the disc out through the tilt.
//
// Built at its first attach. User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Types.h"

class CDVDModel;

class CDVDManagerSheet : public IxView {
public:
    static constexpr int kLeaveMs = 3000;
    static constexpr int kNoDiscLeaveMs = 2000;
    static constexpr int kFailureWaitMs = 2000;
    // The loader states the page has a text for: no disc, ejected,
    // ejecting, inserting, reading.
    static constexpr int kLoaderTexts = 5;

    CDVDManagerSheet();
    ~CDVDManagerSheet() override;

    void SetState(int state, LPARAM param) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // The deck attached: the leave timer stops.
    void CancelLeave();
    BOOL IsLeaveRunning() const { return m_bLeaveRunning; }
    UINT_PTR LeaveTimerId() const { return IxTimerId(&m_nLeaveMs); }
    // The text of a loader state; an unknown state (-1) or one beyond
    // reading shows the reading text.
    static const WCHAR* LoaderText(int state);
    // The text of a disc the deck cannot read.
    static const WCHAR* UnreadableText();

private:
    void Build();
    void Attach();
    void OnNotice(int notice, LPARAM value);
    void ShowText(const WCHAR* text, BOOL now);
    void StartLeave(int ms, BOOL restart);
    // Shows the failure's text, waits for the driver to read it, then has
    // the shell take the disc out.
    void Fail(const WCHAR* log, const WCHAR* text);

    IxRef<CDVDModel> m_pModel;
    IxListenScope m_listen; // the model and a deck that cannot start, from attach to detach
    BOOL m_bBuilt = FALSE;
    BOOL m_bLeaveRunning = FALSE;
    BOOL m_bToldEmpty = FALSE; // shown with the slot empty: a disc pushed in then is taken up as at a show
    int m_nLeaveMs = kLeaveMs; // its address is the leave timer's id
};
