// The DMB television screen (view 5218): a radio view over the DMB model
// with the picture page (CDMBVideoPanel, page 3305). The model and the page
// are made at the first show.
//
// A tune brings the wait animation (11905) until the picture comes, at the
// latest 3 s after; a picture lost while the screen was away brings it again
// at the next show. The first picture of the program's run and a picture
// that comes back after the source was taken away wait 2 s blanked. An empty
// store shows "검색된 채널이 없습니다."; a scan that finds nothing offers
// to search again for 5 s. A module reset shows its notice for 12 s, holds
// every key meanwhile and scans anew when it closes. The DAB button hands
// the source to the DAB screen. The voice controller gets pages of the
// channel list. User-interface thread only.
#pragma once

#include "Source/screens/broadcast/BroadcastScreen.h"
#include "platform/base/Types.h"

class CDMBVideoPanel;

class CDMBFull : public CBroadcastScreen {
public:
    // The model (null: the DMB model, taken at the first show) gets a
    // reference of the screen.
    explicit CDMBFull(RadioModel* model = nullptr);
    ~CDMBFull() override;

    int UpdateSearchState() override;

    CDMBVideoPanel* GetPicturePage() const;
    // The page p (0, 1, 2) of the channel list to the voice controller.
    void SendVoicePage(int page);

protected:
    void Build() override;
    void OnShown() override;
    int ScreenAction(int code, int kind, LPARAM param) override;
};
