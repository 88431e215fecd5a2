// The iPod picture-in-picture screen (page 5321 of the PIP layer): a frame
// with the iPod's music page (5323) and its video page (5322), the first by
// the iPod page preference, and over them the no-iPod background and the
// message line the pages write their states and failures into. The iPod
// pulled out says "iPod이 연결되어 있지 않습니다."; the iPod attached brings
// the music page; the video page comes when asked for (action 5322), the
// music page too (action 5323, asked by the video page that found no film).
//
// Built at each activation. User-interface thread only.
#pragma once

#include "Lib_cpp/controls/FrameView.h"
#include "Lib_cpp/kernel/ListenScope.h"

class CiPodPIP : public IxFrameView {
public:
    CiPodPIP();
    ~CiPodPIP() override;

    // The background, the message line and the two pages.
    int OnCreate(const IxElementParams* params) override;
    // Attach: the iPod's connection and the page requests are heard;
    // detach: no more.
    LRESULT OnEvent(int code, LPARAM param) override;
    // The iPod's connection and the page requests.
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    int GetActivePageId() const;

private:
    void ShowPage(int id);

    IxListenScope m_requests; // from attach to detach
};
