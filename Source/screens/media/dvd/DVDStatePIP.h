// The disc-state page of the DVD deck's picture-in-picture screen (page
// 5342 of the container): while no playable disc is known it tells in one
// line what the deck does (no disc, ejected, ejecting, inserting, reading,
// or a disc it cannot read) and hands over to the page of the disc's kind
// (action 12801) once the deck knows it.
// - Without a disc, or with the disc ejected, it gives the DVD up 3 s
//   after it said so (the DVD view left, then back) unless the deck
//   begins to read.
// - A disc the deck cannot read is ejected 2 s after its text.
// - The deck that does not know the disc yet is connected; once it is
//   ready the page takes the source for it.
//
// Built at each activation; the model, taken at the first build, stays
// with the page. User-interface thread only.
#pragma once

#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/ui/SourceSheet.h"

class CDVDModel;

class CDVDStatePIP : public CPIPSourceView {
public:
    static constexpr int kMessageTime = 800;
    static constexpr int kRefreshMs = 500;
    static constexpr int kGiveUpMs = 3000;
    static constexpr int kEjectMs = 2000;
    static constexpr COLORREF kBackground = 0x080000;

    CDVDStatePIP();
    ~CDVDStatePIP() override;

    int OnCreate(const IxElementParams* params) override;
    void BuildChildren() override;
    // Attach: the deck's state; paused: the deck's video back; detach: no
    // timer left; the two timers.
    LRESULT OnEvent(int code, LPARAM param) override;
    // The deck ready, its disc state and an unreadable disc; the rest to
    // the model-bound base.
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    CDVDModel* Dvd() const;
    BOOL IsGiveUpRunning() const { return m_bGiveUp; }
    BOOL IsEjectRunning() const { return m_bEject; }
    UINT_PTR GiveUpTimerId() const { return IxTimerId(&m_nGiveUpMs); }
    UINT_PTR EjectTimerId() const { return IxTimerId(&m_nEjectMs); }

    // The container's page number of a disc type the deck reports (above
    // 1): type - 1, an upgrade disc (10) page 7.
    static int PageNumber(int discType);

private:
    void Attach();
    void OnDeckReady();
    void OnDiscState();
    void ShowState(int state);
    void ShowText(const WCHAR* text);
    // The give-up timer for the no-disc and ejected states (TRUE), else
    // none (allTimers: the eject timer neither).
    BOOL FollowState(int state, BOOL allTimers);
    void StartGiveUp(BOOL restart);
    void KillTimers();

    int m_nGiveUpMs = kGiveUpMs; // its address is the give-up timer's id
    int m_nEjectMs = kEjectMs;   // its address is the eject timer's id
    BOOL m_bGiveUp = FALSE;
    BOOL m_bEject = FALSE;
    // The screen's own model, the one the source sheet holds.
    IxRef<CDVDModel> m_pDvd;
};
