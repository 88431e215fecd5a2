// The picture list page of the photo screen (4001): the pictures of the
// browsed folder in the play list's six rows with its paging buttons,
// beside a preview of the chosen picture with its name running under it,
// the storage message (hidden until a storage goes or holds no picture)
// and the "view" button that shows the picture over the whole screen.
//
// A tap on a picture other than the current one previews it and makes it
// the model's current picture; a tap on the current one, or the view
// button, opens it on the picture page. Every picture, a BMP too, is
// decoded to fit the preview. The back button steps to the screen's other
// list page.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/screens/media/PlayListPage.h"

// The preview of the picture list page. Its back button is the sheet's
// step to the next list page (MSC_STEPPAGEC), its view button the sheet's
// picture page (MSC_SHOWPAGEB), its storage message MUS_STORAGEMESSAGE.
enum : int {
    PLP_PREVIEW = 10704,
};

class CPhotoListPage : public CPlayListPage {
public:
    CPhotoListPage(MMediaModel* model, IxString* folder);
    ~CPhotoListPage() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    // A file row: previewed and made current when it is not the current
    // picture, else opened as the play list opens it.
    void OpenEntry(const IxString& path, int kind) override;

    // Previews the picture and plays it by name when it is not the current
    // one; with open the list's own opening runs.
    void ShowFile(const IxString& name, BOOL open);
    // The picture file the preview shows (empty: none).
    const IxString& GetPreviewed() const { return m_strPreviewed; }

protected:
    void Build() override;

private:
    // The preview shows the picture (none for an empty name).
    void Preview(const IxString& name);

    IxString m_strPreviewed;
    IxListenScope m_viewCodes; // the view button, from attach to detach
};
