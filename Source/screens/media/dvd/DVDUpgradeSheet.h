// The upgrade page of the DVD screen: while the deck's loader takes new
// firmware from an upgrade disc it says so ("DVD 업그레이드 중입니다."),
// reports each state of the upgrade to the shell (which holds the tilt at
// the disc angle meanwhile), and once the upgrade is complete says so and
// leaves the DVD source a second later.
//
// Built at its first attach. User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Types.h"

class CDVDModel;

class CDVDUpgradeSheet : public IxView {
public:
    static constexpr int kLeaveMs = 1000;
    // The upgrade state the deck reports when the upgrade is complete.
    static constexpr int kComplete = 2;

    CDVDUpgradeSheet();
    ~CDVDUpgradeSheet() override;

    void SetState(int state, LPARAM param) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // Shows the upgrade's state and reports it; complete, the page leaves
    // the DVD source kLeaveMs later (a repeated report starts the wait
    // anew).
    void ShowUpgradeProgress();
    UINT_PTR LeaveTimerId() const { return IxTimerId(&m_nLeaveMs); }

private:
    void Build();

    IxRef<CDVDModel> m_pModel;
    IxListenScope m_listen; // the model's notices, from attach to detach
    BOOL m_bBuilt = FALSE;
    int m_nLeaveMs = kLeaveMs; // its address is the leave timer's id
};
