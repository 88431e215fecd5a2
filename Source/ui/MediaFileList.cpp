/*
 * Builds the rows of a folder browser from the media model. Rebuild fills m_folders from the
 * children of the browsed folder's tree node, and m_indexMap with the indices of the targets whose
 * folder matches it without regard to case. The count is then the folder rows plus the file rows.
 * Rows run as an optional parent row, then the folders, then the files, and RowKind, TargetOfRow
 * and RowPath map a row index back through that layout. Model notices, which arrive as actions on
 * the model's id, rebuild the rows or move the current row to the model's current target.
 */
#include "Source/ui/MediaFileList.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/fs/TextPattern.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/MediaModel.h"
#include "Source/ui/MediaViewCodes.h"

#include <cwctype>
#include <string>

namespace {

const WCHAR kNamePattern[] = u"<fileext>";

// Lowers each UTF-16 unit with towlower, so that a folder can be compared without regard to case;
// a null text gives an empty string.
std::u16string MediaFileListLower(LPCWSTR text)
{
    std::u16string out(text ? text : u"");
    for (auto& c : out)
        c = static_cast<char16_t>(std::towlower(c));
    return out;
}

// The number of path components ("\A\B" has two).
int Components(const IxString& path)
{
    int n = 0;
    bool inName = false;
    for (LPCWSTR p = path.Text(); *p; ++p) {
        const bool separator = *p == u'\\';
        // A component starts at a non-separator that follows a separator or the start, so doubled
        // or trailing backslashes add none: "\\A\\\B\" also counts 2.
        if (!separator && !inName)
            ++n;
        inName = !separator;
    }
    return n;
}

IxString Join(const IxString& folder, LPCWSTR name)
{
    std::u16string path(folder.Text());
    // A backslash is added only when the folder lacks a trailing one, and an empty folder gives
    // "\name".
    if (path.empty() || path.back() != u'\\')
        path += u'\\';
    path += name;
    return IxString(path.c_str());
}

} // namespace

CMediaFileListCtrl::CMediaFileListCtrl(MMediaModel* model, int rowsPerBlock, DWORD style)
    : IxDataListView(rowsPerBlock, 1, 0, 0, style, 0, 0, 0, 0, 1000, 20, 20),
      m_pModel(IxRef<MMediaModel>::Share(model)), m_strParentText(u"..")
{
    // With no model nothing is heard, and Rebuild makes no rows.
    if (m_pModel)
        m_listen.Subscribe(m_pModel->GetModelId());
}

CMediaFileListCtrl::CMediaFileListCtrl(MMediaModel* model, int rows, int columns, int columnGap, int rowGap,
                                       DWORD style, const RECT& margins)
    : IxDataListView(rows, columns, columnGap, rowGap, style, margins.left, margins.top, margins.right, margins.bottom,
                     1000, 20, 20),
      m_pModel(IxRef<MMediaModel>::Share(model)), m_strParentText(u"..")
{
    if (m_pModel)
        m_listen.Subscribe(m_pModel->GetModelId());
}

CMediaFileListCtrl::~CMediaFileListCtrl() {}

IxString CMediaFileListCtrl::ParentOf(const IxString& folder)
{
    std::u16string path(folder.Text());
    // Trailing backslashes are stripped before the cut: "\SD Card\Music\" becomes "\SD
    // Card\Music", the last backslash is at 8, and the parent is "\SD Card".
    while (!path.empty() && path.back() == u'\\')
        path.pop_back();
    const auto cut = path.rfind(u'\\');
    // One component ("\SD Card"), no backslash at all ("Music"), or only a leading one all give
    // "", which the page reads as a root with no up.
    if (Components(folder) < 2 || cut == std::u16string::npos || cut == 0)
        return IxString(u"");
    return IxString(path.substr(0, cut).c_str());
}

IxString CMediaFileListCtrl::FolderOf(const IxString& path)
{
    std::u16string text(path.Text());
    // Cuts at the last backslash with no stripping: "\A\b.mp3" gives "\A", and "b.mp3" gives "".
    const auto cut = text.rfind(u'\\');
    return IxString(cut == std::u16string::npos ? u"" : text.substr(0, cut).c_str());
}

LRESULT CMediaFileListCtrl::OnEvent(int code, LPARAM param)
{
    // Each event passes through the scope, so the model is heard only between attach and detach.
    m_listen.Follow(this, code);
    return IxDataListView::OnEvent(code, param);
}

int CMediaFileListCtrl::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (!m_pModel || code != IxActionId(static_cast<DWORD>(m_pModel->GetModelId())))
        return IxDataListView::ActionIsInvoked(code, kind, param);
    switch (kind) {
    case MMN_LISTCHANGED:
        // After a list change the position is kept where it still fits; with no current row left,
        // the model's current target is looked for.
        Rebuild(TRUE);
        if (GetCurrentIndex() < 0)
            SelectCurrent();
        break;
    case MME_PREPARING:
        SelectCurrent();
        break;
    case MVN_SELECTPENDING:
        m_bPendingSelect = TRUE;
        break;
    case MVN_COUNTCHANGED:
        Rebuild(TRUE);
        break;
    default:
        break;
    }
    return 0; // the model's other views hear it too
}

int CMediaFileListCtrl::SetProperty(int id, LPARAM value)
{
    // Only the two text properties set the folder. A null pointer clears it, and the rebuild
    // starts again from the top.
    if (id != IXP_TEXTNOW && id != IXP_TEXTLATER)
        return IxDataListView::SetProperty(id, value);
    const auto* text = reinterpret_cast<const IxString*>(value);
    m_strFolder = text ? *text : IxString(u"");
    Rebuild(FALSE);
    return 1;
}

void CMediaFileListCtrl::Rebuild(BOOL keepPosition)
{
    m_folders.RemoveAll();
    m_indexMap.RemoveAll();
    m_bParent = FALSE;
    // With no model or no folder, there are no rows at all.
    if (m_pModel && !m_strFolder.IsEmpty()) {
        const IxString parent = ParentOf(m_strFolder);
        // The parent row needs both a parent path and a tree node for it.
        m_bParent = !parent.IsEmpty() && m_pModel->FindNodeByPath(parent.Text()) != nullptr;
        if (const IxFolderNode* node = m_pModel->FindNodeByPath(m_strFolder.Text())) {
            for (const IxFolderNode* child = node->m_pFirstChild; child; child = child->m_pNext)
                m_folders.Add(child->m_strName);
        }
        const std::u16string folder = MediaFileListLower(m_strFolder.Text());
        const IxStringArray& targets = m_pModel->Targets().GetTargetList();
        for (int i = 0; i < targets.Count(); ++i) {
            // The file rows keep the order of the target list; each holds the target's index in
            // that list.
            if (MediaFileListLower(FolderOf(targets.At(i)).Text()) == folder)
                m_indexMap.Add(i);
        }
    }
    // The old current row is read before SetCount. It is kept only if it is still below the new
    // count, so row 7 with a new count of 5 becomes -1.
    const int top = GetCurrentIndex();
    SetCount(FolderRows() + m_indexMap.Count(), TRUE);
    SetCurrentIndex(keepPosition && top < GetCount() ? top : -1, FALSE, TRUE);
}

void CMediaFileListCtrl::SelectCurrent()
{
    // The pending flag is cleared even when the current target is not in this folder, and in that
    // case the current row stays as it was.
    m_bPendingSelect = FALSE;
    if (!m_pModel)
        return;
    const int current = m_pModel->Targets().GetCurrentIndex();
    for (int i = 0; i < m_indexMap.Count(); ++i) {
        if (m_indexMap[i] == current) {
            SetCurrentIndex(FolderRows() + i, TRUE, TRUE);
            if (GetStyle() & IXLS_KEEPINVIEW)
                SetSelectedIndex(FolderRows() + i, TRUE, TRUE);
            return;
        }
    }
}

int CMediaFileListCtrl::RowKind(int row) const
{
    if (row < 0 || row >= GetCount())
        return MFR_NONE;
    if (m_bParent && row == 0)
        return MFR_PARENT;
    return row < FolderRows() ? MFR_FOLDER : MFR_FILE;
}

int CMediaFileListCtrl::TargetOfRow(int row) const
{
    // With a parent row and 3 folders, FolderRows is 4, so row 6 maps to m_indexMap[2].
    return RowKind(row) == MFR_FILE ? m_indexMap[row - FolderRows()] : -1;
}

IxString CMediaFileListCtrl::RowPath(int row) const
{
    switch (RowKind(row)) {
    case MFR_PARENT:
        return ParentOf(m_strFolder);
    case MFR_FOLDER:
        // Folder rows skip the parent row: with a parent, row 1 is m_folders[0].
        return Join(m_strFolder, m_folders.TextAt(row - (m_bParent ? 1 : 0)));
    case MFR_FILE:
        return m_pModel->Targets().GetTargetList().At(TargetOfRow(row));
    default:
        return IxString(u"");
    }
}

void CMediaFileListCtrl::BindItem(IxElement* element, int index)
{
    IxString text(u"");
    const int kind = RowKind(index);
    if (kind == MFR_PARENT)
        text = m_strParentText;
    else if (kind == MFR_FOLDER)
        text = m_folders.At(index - (m_bParent ? 1 : 0));
    else if (kind == MFR_FILE)
        FormatPathText(kNamePattern, RowPath(index).Text(), text);
    // The parent row takes its own font; every other row takes the normal one.
    element->SetProperty(IXP_FONT, kind == MFR_PARENT ? m_nParentFont : m_nFont);
    element->SetProperty(IXP_TEXTNOW, reinterpret_cast<LPARAM>(&text));
    // Recycled elements bound past the count get empty text and are hidden.
    element->Show(kind != MFR_NONE, FALSE);
}
