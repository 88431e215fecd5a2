// The DAB radio screen (view 5219): a radio view over the DAB model with the
// page frame CDABPanel (page 3305): the info page with the channel's
// dynamic text and the video page.
//
// As on the DMB screen, a tune brings the wait animation (11803) until the
// picture comes, at the latest 3 s after, and a picture lost while the
// screen was away brings it again at the next show; an empty store shows
// "검색된 채널이 없습니다."; a scan that finds nothing offers to search again
// for 5 s; a module reset shows its notice for 12 s, holds every key
// meanwhile and scans anew when it closes. The DMB button hands the source
// to the DMB screen, and a source handed over from it is taken when the
// screen shows. The dynamic text follows the tuned channel.
// User-interface thread only.
#pragma once

#include "Source/screens/broadcast/BroadcastScreen.h"
#include "platform/base/Types.h"

class CDABPanel;

class CDABSheet : public CBroadcastScreen {
public:
    // The model (null: the DAB model, taken at the first show) gets a
    // reference of the screen.
    explicit CDABSheet(RadioModel* model = nullptr);
    ~CDABSheet() override;

    // The DAB order: scanning or no channel first, then a picture not
    // visible, and only then the first picture of the program's run.
    int UpdateSearchState() override;

    CDABPanel* GetPanel() const;

protected:
    void Build() override;
    void OnShown() override;
    void OnSettled() override;
    void OnModelNotice(int kind) override;
    void OnTuneStart() override;
    int ScreenAction(int code, int kind, LPARAM param) override;

private:
    // The info page's dynamic text: the model's, or none (clear).
    void ShowText(BOOL clear);
};
