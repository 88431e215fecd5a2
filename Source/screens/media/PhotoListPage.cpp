/*
 * Builds and runs the picture list page. Build lays out the background, the titles, the folder
 * text with the storage message in the same place, the play list's file list, the preview with its
 * scrolling name and the view button. The model's current target drives the preview: it is
 * refreshed when the page's children attach and when the model reports it is preparing a target. A
 * tap on a row goes through OpenEntry, which either previews and plays a different picture by name
 * through ShowFile or lets the play list open the current one.
 */
#include "Source/screens/media/PhotoListPage.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/MediaCodes.h"
#include "Source/models/MediaModel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/ui/MediaFileList.h"
#include "Source/ui/MediaViewCodes.h"
#include "Source/ui/SheetCodes.h"

#include "platform/base/Text.h"

#include <new>

namespace {

using namespace mediafont;

constexpr int kListWidth = 502;
constexpr int kPhotoListMarqueeDelayMs = 10000;
constexpr int kPhotoListMarqueeStepMs = 100;
constexpr int kPreviewWidth = 177;
constexpr int kPreviewHeight = 122;

// Picture paths are compared without regard to case, so a row naming the current picture in other
// letters still counts as current.
bool SameName(const IxString& a, const IxString& b)
{
    return lstrcmpiW(a.Text(), b.Text()) == 0;
}

} // namespace

CPhotoListPage::CPhotoListPage(MMediaModel* model, IxString* folder)
    : CPlayListPage(model, folder), m_viewCodes{{MSC_SHOWPAGEB, AEV_DEFAULT}}
{
}

CPhotoListPage::~CPhotoListPage() = default;

void CPhotoListPage::Build()
{
    AddMediaPicture(this, 0, MediaBox(0, 75, 800, 405), MediaPicture(MultiMediaPath(u"Photo_list_BG.bmp").Text(), 1));
    AddIndicatorBar();
    AddMediaPicture(this, 0, MediaBox(0, 6, 183, 62), MediaPicture(MultiMediaPath(u"Photo_list_title.bmp").Text(), 1));
    AddMediaButton(this, MSC_STEPPAGEC, MediaBox(669, 11, 125, 54),
                   MediaPicture(MultiMediaPath(u"back_all.bmp").Text(), 2));
    AddMediaText(this, MFV_FOLDERTEXT, MediaBox(38, 106, 450, 34), FONT_TITLE);
    AddMediaText(this, MUS_STORAGEMESSAGE, MediaBox(38, 106, 450, 34), FONT_MESSAGE, IXF_VCENTER | IXF_HIDDEN);
    AddMediaText(this, MVC_NUMBER, MediaBox(531, 106, 100, 34), FONT_SMALL, IXF_VCENTER | IXF_HEND);
    AddFileList(kListWidth);
    AddPagingButtons();
    if (IxElement* preview
        = AddMediaPicture(this, PLP_PREVIEW, MediaBox(599, 154, kPreviewWidth, kPreviewHeight), nullptr))
        preview->SetFlags(IXF_HCENTER | IXF_VCENTER, 0);
    AddMarquee(this, MSC_INFO2, MediaBox(601, 290, 150, 18), FONT_SMALL, kPhotoListMarqueeDelayMs,
               kPhotoListMarqueeStepMs);
    AddMediaButton(this, MSC_SHOWPAGEB, MediaBox(604, 399, 165, 54),
                   MediaPicture(MultiMediaPath(u"photo_view_all.bmp").Text(), 2));
}

LRESULT CPhotoListPage::OnEvent(int code, LPARAM param)
{
    // The listen scope follows attach and detach before the play list sees the event.
    m_viewCodes.Follow(this, code);
    if (code == IXEV_CHILDRENATTACHED && m_pModel)
        Preview(m_pModel->Targets().GetCurrentTargetName());
    return CPlayListPage::OnEvent(code, param);
}

int CPhotoListPage::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId())) && kind == MME_PREPARING)
        Preview(m_pModel->Targets().GetCurrentTargetName());
    // The view button opens the current picture as a tap on its row does.
    if (code == MSC_SHOWPAGEB && kind == AEV_DEFAULT && m_pModel
        && !m_pModel->Targets().GetCurrentTargetName().IsEmpty())
        CPlayListPage::OpenEntry(m_pModel->Targets().GetCurrentTargetName(), MFR_FILE);
    return CPlayListPage::ActionIsInvoked(code, kind, param);
}

void CPhotoListPage::OpenEntry(const IxString& path, int kind)
{
    // Example: with a.jpg current, a tap on b.jpg previews and plays b.jpg; a second tap on b.jpg,
    // now current, reaches the play list's opening. Folder rows always go to the play list.
    if (kind == MFR_FILE && m_pModel && !SameName(path, m_pModel->Targets().GetCurrentTargetName()))
        ShowFile(path, FALSE);
    else
        CPlayListPage::OpenEntry(path, kind);
}

void CPhotoListPage::ShowFile(const IxString& name, BOOL open)
{
    if (open) {
        CPlayListPage::OpenEntry(name, MFR_FILE);
        return;
    }
    // Nothing happens without a model or for the current picture, so the preview is not decoded
    // again.
    if (!m_pModel || SameName(name, m_pModel->Targets().GetCurrentTargetName()))
        return;
    Preview(name);
    m_pModel->Targets().PlayTargetByName(name.Text(), TRUE);
}

void CPhotoListPage::Preview(const IxString& name)
{
    // The name is kept even when the preview element is not found, so GetPreviewed follows the
    // last request.
    m_strPreviewed = name;
    auto* preview = dynamic_cast<IxImageElement*>(FindElement(IXFIND_ID, PLP_PREVIEW, nullptr, this, this));
    if (!preview)
        return;
    // Every picture, a BMP too, is decoded to fit the preview: drawn at its
    // own size a large one would spread over the page.
    IxImage* image = name.IsEmpty()
        ? nullptr
        : new (std::nothrow) IxDecodedImage(name.Text(), kPreviewWidth, kPreviewHeight, IXLM_FITTED, nullptr);
    preview->SetImage(image, TRUE);
    // The scrolling name shows only the part after the last backslash: for \SD\Pics\a.jpg it shows
    // a.jpg, and a name with no backslash is shown whole.
    const WCHAR* shown = name.Text();
    for (const WCHAR* p = shown; *p; ++p)
        if (*p == u'\\')
            shown = p + 1;
    if (IxElement* title = FindElement(IXFIND_ID, MSC_INFO2, nullptr, this, this)) {
        IxString text(shown);
        title->SetProperty(IXP_TEXTNOW, reinterpret_cast<LPARAM>(&text));
    }
}
