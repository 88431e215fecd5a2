// The file list of a data disc in the DVD deck (the music, movie and photo
// discs' page 4000): the folder shown as a paged list of six rows under the
// indicator bar, led by ".." below the root; a sub-folder's row has the
// folder icon, a file's row the icon of its kind and, when it is the file
// that plays (or the one just chosen, until the deck tells what plays), a
// check mark. The page text tells "current/total" of the deck's count.
// The remote's and the bezel's keys move the row and the page; a folder
// chosen opens, a file chosen plays (a scan or a repeat is stopped first).
// Back on a music disc lets the list go; on another disc it plays again
// the file the deck stands on, found by the deck's number in its folder.
//
// Built on its first attach. User-interface thread only.
#pragma once

#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/base/ShellIds.h"
#include "Source/ui/ModelListSheet.h"

class CDVDModel;
class CDataNode;

// Children and codes of the disc list.
enum : int {
    DTL_BACK = FID_EXT_PAGEBACK,
    DTL_PAGEUP = BTN_JOGLEFT,
    DTL_PAGEDOWN = BTN_JOGRIGHT,
    DTL_PAGETEXT = MLS_PAGENUMBER,
    DTL_TITLETEXT = 3440,
    DTL_CHECK = 12731, // a row's check mark
    DTL_ROWS = 6,
    // The deck's list request (command and status): 1 while the list is
    // asked for first.
    DTL_LISTREQUEST = 107,
    // The disc kind (status 87, part 1) of a music disc.
    DTL_MUSICDISC = 5,
    // A data disc of mixed files: its list comes first.
    DTL_MIXEDDISC = 8,
    // The scan (status and command 84).
    DTL_SCAN = 84,
};

class CDVDFileRow : public CModelListRow {
public:
    // Builds the check mark, the icon and the label for a row of the
    // height.
    void BuildRow(int height, int font);

protected:
    void ShowTextValue(const IxString& text, LPARAM value) override;
};

class CDVDFileList : public CModelListCtrl {
public:
    explicit CDVDFileList(AuxModel* model);

    // The folder's sub-folders and files, with ".." below the root.
    int GetItemCount() const override;
    // The entry (sub-folders first) of the file that plays in the folder
    // shown, else of the file last chosen in it; -1 when neither.
    int PlayingEntry() const override;
    void BindItem(IxElement* element, int index) override;
    int FolderCount() const;

    // The file last chosen: its folder and its index among the folder's
    // files. It holds only within the model's tree it was chosen in: once
    // the model took a new tree the choice reads as none.
    void Choose(CDataNode* node, int file);
    void ForgetChoice();
    CDataNode* ChosenNode() const;
    int ChosenFile() const;

private:
    int TreeNumber() const;

    CDataNode* m_pChosenNode = nullptr;
    int m_nChosenFile = -1;
    int m_nChosenTree = 0;
};

class CDVDTitleListSheet : public CModelListSheet {
public:
    static constexpr int kModeWaitMs = 500;

    explicit CDVDTitleListSheet(CDVDModel* model);
    ~CDVDTitleListSheet() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    int OnCreate(const IxElementParams* params) override;
    void SelectEntry(BOOL toParent, int index) override;
    void UpdateList() override;

    // "current/total" in DTL_PAGETEXT; from the list's scroll notice the current
    // row is kept within the rows shown.
    void UpdatePageText();
    void UpdatePageText(LPARAM notice);
    CDVDFileList* GetFileList() const;

    // The file the deck's number stands for in the folder (the model's
    // number counts the sub-folders first; a non-root folder's parent
    // entry is not in it); -1 when it is none of the folder's files.
    static int FileOfDeckNumber(CDataNode* node, int number, int files);

private:
    // Back: TRUE when it was taken here.
    BOOL Back();
    // On a disc of mixed files, the main screen shows the page of the film
    // or photo chosen.
    void ShowChosenKind(CDataNode* node, int file);

    CDVDModel* m_pDvd;
    IxListenScope m_keys; // the list's keys and the play page's buttons, from attach to detach
};
