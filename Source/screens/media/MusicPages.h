// The pages of the music screen: the play page (level meter, album art,
// texts, the play and mode buttons, times and progress) and the album page
// (the album art of the previous, current and next songs). The play page
// runs the level meter while it is shown and the model plays.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/ListenScope.h"

class MMediaModel;

class CMusicPage : public IxView {
public:
    // The model is held (one reference) until the page goes.
    CMusicPage(MMediaModel* model, int page);
    ~CMusicPage() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    int GetPage() const { return m_nPage; }

private:
    void BuildPlayPage();
    void BuildAlbumPage();

    IxRef<MMediaModel> m_pModel;
    int m_nPage;
    IxListenScope m_listen; // the play page's model, from attach to detach
};

// The play list page of the music screen over the browsed folder.
IxElement* NewMusicListPage(MMediaModel* model, IxString* browsed);
