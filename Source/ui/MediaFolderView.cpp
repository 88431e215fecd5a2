/*
 * Drives the folder browser page. CMediaFolderView looks for its two text children at creation and
 * again at each attach, and keeps the missing ones as bits in m_dwAbsent so that ShowFolder and
 * ShowLast skip them. CMediaListPage keeps the browsed folder in a string it shares with its
 * creator. Browse writes that string, and ShowBrowsedFolder passes it to the list, enables the up,
 * root and current-folder buttons, and sets both texts. Button, key and list actions move the
 * folder or open a row; model notices clear the folder or point it at the playing file.
 */
#include "Source/ui/MediaFolderView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/fs/TextPattern.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/MediaModel.h"
#include "Source/ui/MediaFileList.h"
#include "Source/ui/MediaViewCodes.h"

#include <cwctype>
#include <string>

namespace {

bool MediaFolderSameNoCase(const IxString& a, const IxString& b)
{
    // Compares unit by unit with towlower after checking that the lengths match, so "\SD Card"
    // equals "\sd card".
    std::u16string x(a.Text()), y(b.Text());
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::towlower(x[i]) != std::towlower(y[i]))
            return false;
    }
    return true;
}

// A storage root ("\SD Card") or nothing: no up and no root.
bool IsRootOrEmpty(const IxString& folder)
{
    // True when ParentOf gives "": one component or none, as in "\SD Card" or "".
    return CMediaFileListCtrl::ParentOf(folder).IsEmpty();
}

// The storage root of the folder (its first component).
IxString RootOf(const IxString& folder)
{
    std::u16string path(folder.Text());
    // The search starts at 1 to pass the leading backslash: "\SD Card\Music" gives "\SD Card", and
    // a path with no second backslash comes back whole.
    const auto cut = path.find(u'\\', 1);
    return IxString(cut == std::u16string::npos ? path.c_str() : path.substr(0, cut).c_str());
}

// Bits of the absent-children mask.
constexpr DWORD kNoFolderText = 0x100000;
constexpr DWORD kNoLastText = 0x200000;

} // namespace

CMediaFolderView::CMediaFolderView(MMediaModel* model)
    : m_pModel(IxRef<MMediaModel>::Share(model)), m_strFolderPattern(u"<dev><dir>"), m_strLastPattern(u"<last>")
{
}

CMediaFolderView::~CMediaFolderView() {}

int CMediaFolderView::OnCreate(const IxElementParams* params)
{
    const int r = IxView::OnCreate(params);
    // The probe runs after the base creation, so children made there are counted.
    ProbeChildren();
    return r;
}

LRESULT CMediaFolderView::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED)
        ProbeChildren();
    return IxView::OnEvent(code, param);
}

void CMediaFolderView::ProbeChildren()
{
    // A mask of 0 means that both texts are present.
    m_dwAbsent = (FindElement(IXFIND_ID, MFV_FOLDERTEXT, nullptr, this, this) ? 0 : kNoFolderText)
        | (FindElement(IXFIND_ID, MFV_LASTTEXT, nullptr, this, this) ? 0 : kNoLastText);
}

void CMediaFolderView::ShowFolder(const IxString& path)
{
    // An absent bit spares the search, and a null result is still checked because the child can go
    // after the probe.
    IxElement* child
        = (m_dwAbsent & kNoFolderText) ? nullptr : FindElement(IXFIND_ID, MFV_FOLDERTEXT, nullptr, this, this);
    if (!child)
        return;
    IxString text(u"");
    // An empty path sends empty text, which clears the child.
    if (!path.IsEmpty())
        FormatPathText(m_strFolderPattern.Text(), path.Text(), text);
    child->SetProperty(IXP_TEXTNOW, reinterpret_cast<LPARAM>(&text));
}

void CMediaFolderView::ShowLast(const IxString& path)
{
    IxElement* child = (m_dwAbsent & kNoLastText) ? nullptr : FindElement(IXFIND_ID, MFV_LASTTEXT, nullptr, this, this);
    if (!child)
        return;
    IxString text(u"");
    if (!path.IsEmpty())
        FormatPathText(m_strLastPattern.Text(), path.Text(), text);
    child->SetProperty(IXP_TEXTNOW, reinterpret_cast<LPARAM>(&text));
}

// ---------------------------------------------------------------------------
// The page

CMediaListPage::CMediaListPage(MMediaModel* model, IxString* folder) : CMediaFolderView(model), m_pFolder(folder)
{
    // The page hears its own buttons, the list and the three list keys through the scope, and the
    // model's notices too when there is a model.
    for (int id : {MFV_CURRENTFOLDER, MFV_UP, MFV_ROOT, MFV_LIST, MFV_KEYPREVIOUS, MFV_KEYNEXT, MFV_KEYOPEN})
        m_listen.Hear(id, 0);
    if (m_pModel)
        m_listen.Subscribe(m_pModel->GetModelId());
}

CMediaFileListCtrl* CMediaListPage::List()
{
    return dynamic_cast<CMediaFileListCtrl*>(FindElement(IXFIND_ID, MFV_LIST, nullptr, this, this));
}

void CMediaListPage::Enable(int id, BOOL on)
{
    if (IxElement* button = FindElement(IXFIND_ID, id, nullptr, this, this))
        button->Enable(on, 0);
}

LRESULT CMediaListPage::OnEvent(int code, LPARAM param)
{
    m_listen.Follow(this, code);
    if (code == IXEV_ATTACHED && IxGetKernel()) {
        // The shared text is cleared at each attach, so IXQ_SHARETEXT answers only paths opened
        // during this showing.
        m_strCached = IxString(u"");
        // The folder browsed when the page was last shown may be another
        // card's (the card changed while the page was away, so its notices
        // went unheard): a folder the model's tree no longer holds gives way
        // to the folder of the file in play.
        if (m_pFolder && m_pModel && !m_pFolder->IsEmpty() && !m_pModel->FindNodeByPath(m_pFolder->Text()))
            *m_pFolder = CMediaFileListCtrl::FolderOf(m_pModel->Targets().GetCurrentTargetName());
    } else if (code == IXEV_CHILDRENATTACHED) {
        // The list exists only once the children are attached, so the folder is pushed to it at
        // that point.
        ShowBrowsedFolder();
    }
    return CMediaFolderView::OnEvent(code, param);
}

int CMediaListPage::Query(int code, LPARAM* out)
{
    // Answers the path of the last file this page opened.
    if (code == IXQ_SHARETEXT && out) {
        *reinterpret_cast<IxString*>(out) = m_strCached;
        return 1;
    }
    return CMediaFolderView::Query(code, out);
}

void CMediaListPage::Browse(const IxString& folder)
{
    if (m_pFolder)
        *m_pFolder = folder;
    ShowBrowsedFolder();
}

void CMediaListPage::ShowBrowsedFolder()
{
    // Without a shared string, the page browses nothing.
    const IxString folder = m_pFolder ? *m_pFolder : IxString(u"");
    CMediaFileListCtrl* list = List();
    // Setting the folder rebuilds the list from the top, so its current row is -1 and the last
    // text below becomes empty.
    if (list)
        list->SetProperty(IXP_TEXTNOW, reinterpret_cast<LPARAM>(&folder));
    // "\SD Card" disables root and up, while "\SD Card\Music" enables both.
    const BOOL deep = !IsRootOrEmpty(folder);
    Enable(MFV_ROOT, deep);
    Enable(MFV_UP, deep);
    const IxString playing
        = m_pModel ? CMediaFileListCtrl::FolderOf(m_pModel->Targets().GetCurrentTargetName()) : IxString(u"");
    // The current-folder button is enabled only when a file is in play and its folder is not the
    // browsed one, compared without regard to case.
    Enable(MFV_CURRENTFOLDER, !playing.IsEmpty() && !MediaFolderSameNoCase(folder, playing));
    ShowFolder(folder);
    ShowLast(list ? list->RowPath(list->GetCurrentIndex()) : IxString(u""));
}

int CMediaListPage::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Model notices return 0, so the model's other views hear them as well.
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))) {
        OnModelNotice(kind);
        return 0;
    }
    CMediaFileListCtrl* list = List();
    const IxString folder = m_pFolder ? *m_pFolder : IxString(u"");
    switch (code) {
    case MFV_CURRENTFOLDER:
        if (m_pModel)
            Browse(CMediaFileListCtrl::FolderOf(m_pModel->Targets().GetCurrentTargetName()));
        return 1;
    case MFV_UP:
        if (!IsRootOrEmpty(folder))
            Browse(CMediaFileListCtrl::ParentOf(folder));
        return 1;
    case MFV_ROOT:
        if (!folder.IsEmpty())
            Browse(RootOf(folder));
        return 1;
    case MFV_LIST:
        // For AEV_DEFAULT the parameter is the row that was touched, and a negative row is
        // ignored; a change of current row only updates the last text.
        if (list && kind == AEV_DEFAULT && param >= 0)
            OpenEntry(list->RowPath(static_cast<int>(param)), list->RowKind(static_cast<int>(param)));
        else if (list && kind == AEV_CURRENTCHANGED)
            ShowLast(list->RowPath(list->GetCurrentIndex()));
        return 1;
    case MFV_KEYNEXT:
    case MFV_KEYPREVIOUS:
        if (list) {
            // The list moves its own current row; the last text then follows it.
            list->SetProperty(IXP_LISTCURRENT, code == MFV_KEYNEXT ? IXLI_NEXT : IXLI_PREVIOUS);
            ShowLast(list->RowPath(list->GetCurrentIndex()));
        }
        return 0;
    case MFV_KEYOPEN:
        // Opening needs a current row.
        if (list && list->GetCurrentIndex() >= 0)
            OpenEntry(list->RowPath(list->GetCurrentIndex()), list->RowKind(list->GetCurrentIndex()));
        return 0;
    default:
        return CMediaFolderView::ActionIsInvoked(code, kind, param);
    }
}

void CMediaListPage::OpenEntry(const IxString& path, int kind)
{
    if (kind == MFR_PARENT) {
        // The parent row goes up by pushing MFV_UP as a global action instead of browsing
        // directly.
        PushGlobalAction(MFV_UP, AEV_DEFAULT, 0);
    } else if (kind == MFR_FOLDER) {
        Browse(path);
    } else if (kind == MFR_FILE && m_pModel) {
        // Opening the file already in play returns to the play page, and the path is not cached.
        if (MediaFolderSameNoCase(path, m_pModel->Targets().GetCurrentTargetName())) {
            PushGlobalAction(MSC_VIDEOCONTROLS, AEV_DEFAULT, 0); // back to the play page
            return;
        }
        // The path is cached first so that IXQ_SHARETEXT can give it out. A page with id 0 plays
        // the file itself; any other page posts its id with AEV_DEFAULT instead.
        m_strCached = path;
        if (GetId() == 0)
            m_pModel->Targets().PlayTargetByName(path.Text(), TRUE);
        else
            PostElementNotify(this, GetId(), AEV_DEFAULT, 0);
    }
}

void CMediaListPage::OnModelNotice(int kind)
{
    if (kind == MVN_STORAGECHANGED) {
        // A storage or list change drops the browsed folder.
        Browse(IxString(u""));
    } else if (kind == MVN_LISTCHANGED) {
        Browse(IxString(u""));
        ShowFolder(IxString(u""));
        ShowLast(IxString(u""));
    } else if (kind == MVN_SCANRESULTS && m_pFolder && m_pFolder->IsEmpty() && m_pModel) {
        Browse(CMediaFileListCtrl::FolderOf(m_pModel->Targets().GetCurrentTargetName()));
    }
}
