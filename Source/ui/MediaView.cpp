/*
 * Shows a media model on a paged sheet: file names, tags, length and position, play buttons and
 * mode indicators, with video and the audio route taken and given back over the view's life. The
 * constructor adopts the model's reference and fills the listen filter from kFilterRanges. Attach
 * subscribes to the model, the children-attached event starts the model and binds the children,
 * resume and pause handle the source and the tag animation, and detach stops it all. Model notices
 * come in through ActionIsInvoked and pass to OnModelNotice, then OnModeNotice. Buttons pass
 * through OnButton, then OnModeButton, then the trick buttons, and last the sheet. m_nMessageState
 * is 1 while no failure message is up, and m_bNamesBehind defers name texts until the next layout.
 */
#include "Source/ui/MediaView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/fs/TextPattern.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/MediaModel.h"
#include "Source/models/MediaViewServices.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/ui/SourceRequest.h"

#include <cstdlib>

namespace {

const WCHAR kFolderPattern[] = u"<dev><dir>";
const WCHAR kMediaNamePattern[] = u"<fileext>";
const WCHAR kTimePattern[] = u"<hour%02d>:<min%02d>:<sec%02d>";

// The refresh interval given to the model when the view sets none.
constexpr int kDefaultRefreshMs = 500;
// The messages that keep the play list when nothing is shown for them.
bool KeepsList(int message)
{
    // A failure with one of these messages does not skip to the next file in ChangeMode.
    return message == MVG_CONNECTION || message == MVG_KEEP || message == MVG_EMPTY;
}

// Both ends count: MediaInRange(5, 5, 9) is true.
bool MediaInRange(int v, int low, int high)
{
    return v >= low && v <= high;
}

// The codes of the view's action filter, by ranges.
constexpr int kFilterRanges[][2] = {
    {MSC_PLAY, MSC_PAUSE},
    {MSC_PREVIOUS, MSC_NEXT},
    {MVC_PREVIEWPREV, MVC_PREVIEWPLAY},
    {MVC_SEARCHBACKSTEP, MVC_AUTOSTEPFWD},
    {MVC_REPEAT, MVC_REPEATALL},
    {MVC_RANDOM, MVC_RANDOMALL},
    {MVC_TAG, MVC_DRAGARM},
    {MSC_SHOWPAGEA, MSC_VIDEOCONTROLS},
    {MSC_STEPPAGEA, MSC_STEPPAGEC},
    {IXPAGE_C_FIRST, IXPAGE_C_LAST},
    {MVC_STORAGE, MVC_STORAGE},
    {ACMD_PARKBRAKE, ACMD_PARKBRAKE},
    {MSC_MESSAGECLOSE1, MSC_MESSAGECLOSE3},
};

} // namespace

CMediaView::CMediaView(MMediaModel* model, int animationInterval)
    : m_pModel(IxRef<MMediaModel>::Adopt(model)), m_strFolderPattern(kFolderPattern),
      m_strNamePattern(kMediaNamePattern), m_strLengthPattern(kTimePattern), m_strPositionPattern(kTimePattern),
      m_nAnimationInterval(animationInterval), m_tricks(*this)
{
    // The services are looked up once here; a null result leaves every services-based feature off.
    m_pServices = FacesOf(model).services;
    // Each range is inclusive, so a range like {MVC_STORAGE, MVC_STORAGE} adds the one code.
    for (const auto& range : kFilterRanges)
        for (int id = range[0]; id <= range[1]; ++id)
            m_listen.Hear(id, 0);
}

CMediaView::~CMediaView() {}

// ---------------------------------------------------------------------------
// Children

IxElement* CMediaView::Child(int id)
{
    return FindElement(IXFIND_ID, id, nullptr, this, this);
}

void CMediaView::SetText(int id, const IxString& text)
{
    if (IxElement* child = Child(id))
        child->SetProperty(IXP_TEXTNOW, reinterpret_cast<LPARAM>(&text));
}

BOOL CMediaView::IsDriveLocked() const
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    return center && center->Devices().IsDeviceMounted102();
}

void CMediaView::BindChildren()
{
    // Both play and pause map to MVM_PLAYBUTTONS, so a missing child of either sets that bit.
    static constexpr struct {
        int id;
        unsigned bit;
    } kProbes[] = {
        {MSC_PLAY, MVM_PLAYBUTTONS},  {MSC_PAUSE, MVM_PLAYBUTTONS}, {MVC_LENGTH, MVM_LENGTH},
        {MVC_POSITION, MVM_POSITION}, {MVC_FOLDER, MVM_FOLDER},     {MVC_TITLE, MVM_TITLE},
        {MVC_PREVNAME, MVM_PREVNAME}, {MVC_NEXTNAME, MVM_NEXTNAME}, {MVC_TAG, MVM_TAG},
        {MVC_PREVTAG, MVM_PREVTAG},   {MVC_NEXTTAG, MVM_NEXTTAG},   {MVC_PARK, MVM_PARK},
    };
    // The bits are rebuilt from scratch on each bind, so children added since the last bind are
    // found.
    m_dwAbsent = 0;
    for (const auto& probe : kProbes) {
        if (!Child(probe.id))
            m_dwAbsent |= probe.bit;
    }
    Refresh();
    RefreshIndicators();
    // Tags are shown only when the list has a current index.
    if (m_pModel && m_pModel->Targets().HasCurrentIndex())
        ShowTags();
}

void CMediaView::RefreshModes()
{
    if (!m_pModel)
        return;
    // The two trick indicators below are only turned on here; turning them off is left to the
    // model's notices.
    ShowPanel(MVP_PREPARING, m_pModel->GetPlayState() == MMS_PREPARING);
    if (m_pModel->TrickPlay().GetBits() & MVT_AUTOSTEP)
        ShowAutoStepIndicator(TRUE);
    if (m_pModel->TrickPlay().GetBits() & MTB_FASTSEARCH)
        ShowFastSearchIndicator(TRUE);
    ShowStorageIndicator();
}

void CMediaView::Refresh()
{
    if (!m_pModel)
        return;
    ShowTexts();
    UpdatePlayButton();
    if (Has(MVM_PARK))
        ShowParkNotice(IsDriveLocked());
    // Times are shown only for an active model with a known length; otherwise the length is
    // cleared and position -1 blanks the position text.
    if (m_pModel->IsActiveState() && m_pModel->GetLength() > 0) {
        ShowLength(m_pModel->GetLength());
        ShowPosition(m_pModel->GetPosition());
    } else {
        ShowLength(0);
        ShowPosition(-1);
    }
    // A running preview keeps its own style and names over the texts just shown.
    if (m_pServices && m_pServices->IsPreviewing()) {
        ShowPreviewStyle(TRUE);
        ShowPreviewNames();
    }
}

// ---------------------------------------------------------------------------
// Texts

void CMediaView::ShowTexts()
{
    // While previewing, ShowPreviewNames owns the title and folder texts.
    if (!m_pModel || (m_pServices && m_pServices->IsPreviewing()))
        return;
    IxString name;
    // While the model is not active and the services are scanning, the name stays empty, so the
    // texts are blanked.
    if (m_pModel->IsActiveState() || !m_pServices || !m_pServices->IsScanning())
        name = m_pModel->Targets().GetCurrentTargetName();
    IxString text;
    if (Has(MVM_TITLE)) {
        FormatPathText(m_strNamePattern.Text(), name.Text(), text);
        SetText(MVC_TITLE, text);
    }
    if (Has(MVM_FOLDER)) {
        FormatPathText(m_strFolderPattern.Text(), name.Text(), text);
        SetText(MVC_FOLDER, text);
    }
    if (Has(MVM_PREVNAME)) {
        // The name pattern is used for the neighbour names as well as the title.
        FormatPathText(m_strNamePattern.Text(), m_pModel->Targets().GetPrevTargetName().Text(), text);
        SetText(MVC_PREVNAME, text);
    }
    if (Has(MVM_NEXTNAME)) {
        FormatPathText(m_strNamePattern.Text(), m_pModel->Targets().GetNextTargetName().Text(), text);
        SetText(MVC_NEXTNAME, text);
    }
}

void CMediaView::ShowPreviewNames()
{
    if (!m_pServices)
        return;
    const IxString name = m_pServices->GetPreviewName();
    IxString text;
    if (Has(MVM_TITLE)) {
        FormatPathText(m_strNamePattern.Text(), name.Text(), text);
        SetText(MVC_TITLE, text);
    }
    if (Has(MVM_FOLDER)) {
        FormatPathText(m_strFolderPattern.Text(), name.Text(), text);
        SetText(MVC_FOLDER, text);
    }
}

void CMediaView::ShowTags()
{
    if (!m_pModel)
        return;
    if (Has(MVM_TAG))
        SetText(MVC_TAG, m_pModel->Targets().GetCurrentTargetName());
    if (Has(MVM_PREVTAG))
        SetText(MVC_PREVTAG, m_pModel->Targets().GetPrevTargetName());
    if (Has(MVM_NEXTTAG))
        SetText(MVC_NEXTTAG, m_pModel->Targets().GetNextTargetName());
}

void CMediaView::ShowPreviewStyle(BOOL on)
{
    if (!Has(MVM_TITLE))
        return;
    // Each style with both fonts set applies in turn, so the last such pair decides the title's
    // font.
    for (const TitleStyle& style : m_titleStyles) {
        if (style.normal != -1 && style.preview != -1) {
            if (IxElement* title = Child(MVC_TITLE))
                title->SetProperty(IXP_FONT, on ? style.preview : style.normal);
        }
    }
}

void CMediaView::ShowLength(int seconds)
{
    if (!Has(MVM_LENGTH))
        return;
    IxString text;
    // Zero or a negative length leaves the text empty, which blanks the child.
    if (seconds > 0)
        FormatTimeText(m_strLengthPattern.Text(), static_cast<DWORD>(seconds), text);
    SetText(MVC_LENGTH, text);
}

void CMediaView::ShowPosition(int seconds)
{
    if (!Has(MVM_POSITION) || !m_pModel)
        return;
    const int length = m_pModel->GetLength();
    IxString text;
    // Only a position inside 0..length is shown; -1 or a position past the end blanks the text.
    if (seconds >= 0 && length > 0 && seconds <= length) {
        FormatTimeText(m_strPositionPattern.Text(), static_cast<DWORD>(seconds), text);
        // Without a length child, the position text carries the total too, as the position, a
        // slash and the length.
        if (!Has(MVM_LENGTH)) {
            IxString total;
            FormatTimeText(m_strLengthPattern.Text(), static_cast<DWORD>(length), total);
            std::u16string joined(text.Text());
            joined += u"/";
            joined += total.Text();
            text = IxString(joined.c_str());
        }
    }
    SetText(MVC_POSITION, text);
}

void CMediaView::ShowPlayButton(BOOL playing)
{
    if (IxElement* play = Child(MSC_PLAY))
        play->Show(!playing, TRUE);
    if (IxElement* pause = Child(MSC_PAUSE))
        pause->Show(playing, TRUE);
}

void CMediaView::UpdatePlayButton()
{
    if (Has(MVM_PLAYBUTTONS) && m_pModel)
        ShowPlayButton(m_pModel->GetPlayState() == MMS_PLAYING);
}

void CMediaView::ResetProgress()
{
    if (Has(MVM_LENGTH))
        SetText(MVC_LENGTH, IxString());
    if (Has(MVM_POSITION))
        ShowPosition(-1);
}

void CMediaView::ShowParkNotice(BOOL on)
{
    if (IxElement* notice = Child(MVC_PARK))
        notice->Show(on, TRUE);
}

// ---------------------------------------------------------------------------
// Indicators

void CMediaView::ShowScopedIndicator(BOOL on, int folderKey, int oneKey, int allKey)
{
    // Off, or with no model, hides all three panels of the group.
    if (!on || !m_pModel) {
        for (int key : {folderKey, oneKey, allKey})
            ShowPanel(key, FALSE);
        return;
    }
    // Folder wins over one, and all is the fallback, also when the view lacks the folder or one
    // panel.
    if (m_pModel->Targets().IsRepeatFolder() && HasIndicator(folderKey))
        ShowPanel(folderKey, TRUE);
    else if (m_pModel->Targets().IsRepeatOne() && HasIndicator(oneKey))
        ShowPanel(oneKey, TRUE);
    else
        ShowPanel(allKey, TRUE);
}

void CMediaView::ShowRepeatIndicator(BOOL on)
{
    ShowScopedIndicator(on, MVP_REPEATFOLDER, MVP_REPEATONE, MVP_REPEATALL);
}

void CMediaView::ShowRandomIndicator(BOOL on)
{
    ShowScopedIndicator(on, MVP_RANDOMFOLDER, MVP_RANDOMONE, MVP_RANDOMALL);
}

void CMediaView::ShowAutoStepIndicator(BOOL on)
{
    if (!on || !m_pModel) {
        ShowPanel(MVP_AUTOSTEPFOLDER, FALSE);
        ShowPanel(MVP_AUTOSTEP, FALSE);
        return;
    }
    // The folder auto-step panel is used only for folder repeat when the view has it.
    ShowPanel(m_pModel->Targets().IsRepeatFolder() && HasIndicator(MVP_AUTOSTEPFOLDER) ? MVP_AUTOSTEPFOLDER
                                                                                       : MVP_AUTOSTEP,
              TRUE);
}

void CMediaView::ShowFastSearchIndicator(BOOL on)
{
    if (!on) {
        for (int key : {MVP_FASTSEARCH, MVP_FASTFORWARD, MVP_FASTBACK})
            ShowPanel(key, FALSE);
        return;
    }
    // The general panel and a direction panel show together: a nonzero speed shows the forward
    // panel.
    ShowPanel(MVP_FASTSEARCH, TRUE);
    const BOOL forward = m_pServices && m_pServices->GetFastSearchSpeed() != 0;
    ShowPanel(forward ? MVP_FASTFORWARD : MVP_FASTBACK, TRUE);
}

void CMediaView::ShowStorageIndicator()
{
    if (!m_pServices)
        return;
    // While scanning, the first mounted storage is shown instead of the target.
    const int storage
        = m_pServices->IsScanning() ? m_pServices->GetFirstMountedStorageId() : m_pServices->GetTargetStorageId();
    // The panel key is the storage id plus MVP_STORAGEBASE, and 0 means none. Example: going from
    // 2 to 3 hides key base+2 and shows key base+3; the same id again does nothing.
    if (storage == m_nStorageShown)
        return;
    if (m_nStorageShown)
        ShowPanel(m_nStorageShown + MVP_STORAGEBASE, FALSE);
    m_nStorageShown = storage;
    if (storage)
        ShowPanel(storage + MVP_STORAGEBASE, TRUE);
}

int CMediaView::Layout(LPARAM arg)
{
    const int result = IxSheet::Layout(arg);
    // Names and tags held back while the view was hidden are drawn once the layout has placed the
    // children.
    if (m_bNamesBehind && m_pModel) {
        m_bNamesBehind = FALSE;
        ShowTexts();
        ShowTags();
    }
    return result;
}

// ---------------------------------------------------------------------------
// Life cycle

LRESULT CMediaView::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        OnAttached();
        break;
    case IXEV_CHILDRENATTACHED: {
        // OnShown can end up destroying the view; the watch stops the base handler from running on
        // a dead element.
        IxElementWatch self(this);
        OnShown();
        if (!self.Alive())
            return 0;
        break;
    }
    case IXEV_RESUMED:
        // Before each full paint: the source unless the show took it, and
        // the main zone's video placed anew over what is painted.
        if (!m_pModel)
            break;
        if (!m_bStartedAtAttach)
            TakeSource();
        if (m_nZone == ZONE_MAIN)
            m_pModel->RefreshVideo();
        break;
    case IXEV_PAUSED:
        // A paused view without a model closes itself.
        if (!m_pModel) {
            PostCloseView(m_nId);
            break;
        }
        // The tag animates only while the model has started.
        if (m_pModel->IsStarted() && Has(MVM_TAG))
            StartAnimation();
        m_pModel->Overlay().Cancel();
        ResumeScanTimer();
        break;
    case IXEV_DETACHED:
        OnDetached();
        break;
    case IXEV_TIMER:
        // The animation timer steps the tag's frame, and the message timer closes the view; other
        // timers go to the sheet.
        if (static_cast<UINT_PTR>(param) == AnimationTimerId()) {
            if (IxElement* tag = Child(MVC_TAG))
                tag->SetProperty(IXP_FRAME, IXFRAME_NEXT);
            return 1;
        }
        if (static_cast<UINT_PTR>(param) == MessageTimerId()) {
            CloseView();
            return 1;
        }
        break;
    default:
        break;
    }
    return IxSheet::OnEvent(code, param);
}

void CMediaView::OnAttached()
{
    // The drag state and the shown storage are reset so each attach starts fresh; with 0 the next
    // storage indicator is always drawn.
    m_tricks.Reset();
    m_nStorageShown = 0;
    if (m_pModel) {
        // The model may come after the view is made (a screen takes it when
        // it is first built).
        m_listen.Subscribe(m_pModel->GetModelId());
        m_listen.Listen(this, TRUE);
        // A refresh interval of 0 or less falls back to 500 ms.
        m_pModel->SetPositionRefresh(m_nRefreshInterval > 0 ? m_nRefreshInterval : kDefaultRefreshMs);
        // This decides where the source is taken: in OnShown if the model already ran, otherwise
        // at the next resume.
        m_bStartedAtAttach = m_pModel->IsStarted();
    }
    const int active = GetActivePageId();
    // For each page group, remember the active page when it belongs to that group, else the
    // group's stored page, else its first page.
    SetRememberedPages(
        MediaInRange(active, IXPAGE_A_FIRST, IXPAGE_A_LAST) ? active : (GetPageA() ? GetPageA() : IXPAGE_A_FIRST),
        MediaInRange(active, IXPAGE_B_FIRST, IXPAGE_B_LAST) ? active : (GetPageB() ? GetPageB() : IXPAGE_B_FIRST),
        MediaInRange(active, IXPAGE_C_FIRST, IXPAGE_C_LAST) ? active : (GetPageC() ? GetPageC() : IXPAGE_C_FIRST));
}

void CMediaView::OnShown()
{
    if (!m_pModel)
        return;
    // The order matters: the model starts, then the video is placed, then the children are bound
    // before modes and the scan watch use them, and the source comes last.
    m_pModel->SystemStart();
    ShowVideo();
    if (IsVideoPage())
        SwitchVideoGroup();
    BindChildren();
    RefreshModes();
    StartScanWatch();
    if (m_bStartedAtAttach)
        TakeSource();
}

void CMediaView::OnDetached()
{
    // A view that goes takes its message along: closing it (back or close)
    // belongs to a view that is still up.
    if (m_nMessageState != 1) {
        KillElementTimer(this, MessageTimerId());
        m_nMessageState = 1;
    }
    StopAnimation();
    if (!m_pModel)
        return;
    // Listening and position updates stop before the video is released and the subclass stops its
    // own listening.
    m_listen.Listen(this, FALSE);
    m_pModel->SetPositionRefresh(0);
    HideVideo();
    StopListening();
}

void CMediaView::StartAnimation()
{
    // The timer runs only with a positive interval and a tag child.
    if (m_nAnimationInterval > 0 && Has(MVM_TAG))
        SetElementTimer(this, AnimationTimerId(), m_nAnimationInterval);
}

void CMediaView::StopAnimation()
{
    KillElementTimer(this, AnimationTimerId());
}

DWORD CMediaView::RouteFlags() const
{
    // A silent model routes only video; any other routes both video and audio.
    return (m_pModel->GetStatus() & SMS_SILENT) ? MRF_VIDEO : MRF_VIDEO | MRF_AUDIO;
}

void CMediaView::TakeSource()
{
    // The entry broadcast goes out even when there is no model.
    BroadcastViewEntered(m_nId);
    if (m_pModel) // its flags are read from it
        RequestCenterSource(m_pModel, RouteFlags(), m_nZone);
}

void CMediaView::ReleaseSource()
{
    if (m_pModel) // its flags are read from it
        ReleaseCenterSource(m_pModel, RouteFlags(), m_nZone);
}

void CMediaView::ShowVideo()
{
    // Models whose display mode is kMediaNoVideo get no video window.
    if (!m_pModel || m_pModel->Video().GetDisplayMode() == kMediaNoVideo)
        return;
    m_pModel->Video().SetMode(m_nVideoLayout, nullptr);
    m_pModel->ShowVideoWindow();
}

void CMediaView::HideVideo()
{
    if (m_pModel)
        m_pModel->ReleaseVideo(m_nZone);
}

BOOL CMediaView::IsVideoPage() const
{
    // Pages of group C, like any other nonzero page outside A and B, never count as video pages.
    if (!m_pModel || m_pModel->Video().GetDisplayMode() == kMediaNoVideo)
        return FALSE;
    const int page = GetActivePageId();
    return page == 0 || MediaInRange(page, IXPAGE_A_FIRST, IXPAGE_A_LAST)
        || MediaInRange(page, IXPAGE_B_FIRST, IXPAGE_B_LAST);
}

void CMediaView::SwitchVideoGroup()
{
    const DWORD status = m_pModel ? m_pModel->GetStatus() : 0;
    // The video group is shown only when video is shown, not held or overlaid, and the drive is
    // not locked; otherwise the controls group is.
    const BOOL video = (status & MMSB_VIDEOSHOWN) && !(status & (MMSB_HOLD | MMSB_OVERLAY)) && !IsDriveLocked();
    SwitchPageGroup(video, 0);
}

// ---------------------------------------------------------------------------
// Messages

void CMediaView::ChangeMode(int message, LPARAM parameter)
{
    const int delay = ShowMessage(message, parameter);
    // The returned value is kept as the message state. 1 or -1 closes at once, another nonzero
    // value closes after its absolute value in ms, and 0 leaves the message up.
    m_nMessageState = delay;
    if (delay == -1 || delay == 1) {
        CloseView();
    } else if (delay != 0) {
        SetElementTimer(this, MessageTimerId(), std::abs(delay));
    } else if (!KeepsList(message) && m_pModel) {
        // Skip to the next file, but not round the list again when every
        // file of it has failed since one last played: the message stays.
        if (++m_nFailedInRow < m_pModel->Targets().GetTargetList().Count())
            m_pModel->Targets().SkipTarget(FALSE);
    }
}

int CMediaView::ShowMessage(int message, LPARAM parameter)
{
    // A popup from MakeMessagePopup replaces the panel; otherwise the panel is chosen by the
    // message, with MVP_MESSAGE for any other.
    if (IxElement* popup = MakeMessagePopup(message, parameter)) {
        ShowPopup(this, popup, FALSE);
        return 0;
    }
    ShowPanel(message == MVG_CONNECTION ? MVP_CONNECTION : message == MVG_EMPTY ? MVP_EMPTY : MVP_MESSAGE, TRUE);
    return 0;
}

void CMediaView::CloseView()
{
    KillElementTimer(this, MessageTimerId());
    // The state is read before it is reset. A negative state closes the view; any other goes back.
    const int state = m_nMessageState;
    m_nMessageState = 1;
    if (state < 0)
        PostCloseView(m_nId);
    else
        PostBackCommand(m_nId);
}

void CMediaView::HideMessagePanels()
{
    // With no message up there is nothing to close, and the message layers and panels are left
    // alone.
    if (m_nMessageState == 1)
        return;
    KillElementTimer(this, MessageTimerId());
    for (int id = MSC_MESSAGECLOSE1; id <= MSC_MESSAGECLOSE3; ++id)
        PopLayerLater(id);
    for (int key : {MVP_CONNECTION, MVP_EMPTY, MVP_MESSAGE})
        ShowPanel(key, FALSE);
    m_nMessageState = 1;
}

void CMediaView::CancelTrick()
{
    if (!m_pModel)
        return;
    // Ending the trick mode comes before TargetScanTimerStep.
    m_pModel->EndTrickMode();
    m_pModel->TargetScanTimerStep();
}

// ---------------------------------------------------------------------------
// Notifications of the model

int CMediaView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))) {
        OnModelNotice(kind, param);
        return 0; // the model's other views hear it too
    }
    // A hosted view passes on only the codes in its listen filter.
    if (m_bHosted && !m_listen.Hears(code, kind))
        return 0;
    return OnButton(code, kind, param);
}

int CMediaView::OnModelNotice(int kind, LPARAM param)
{
    const BOOL visible = IsVisible();
    switch (kind) {
    case MMN_FAILED:
        StopAnimation();
        ChangeMode(static_cast<int>(param), 0);
        break;
    case MVN_TRICKCANCELLED:
        CancelTrick();
        break;
    case MMN_TARGET:
        if (visible) {
            ShowTexts();
            ShowTags();
        }
        // A hidden view notes the names as behind, so Layout draws them later.
        m_bNamesBehind = !visible;
        break;
    case MME_PREPARING:
        m_bNamesBehind = !visible;
        if (visible) {
            HideMessagePanels();
            ShowTexts();
            UpdatePlayButton();
            ResetProgress();
            if (IsVideoPage())
                SwitchVideoGroup();
        }
        // The preparing panel, storage indicator and tags are updated even when hidden; the texts
        // and progress wait for visibility.
        ShowPanel(MVP_PREPARING, TRUE);
        ShowStorageIndicator();
        ShowTags();
        RepaintNow(FALSE);
        break;
    case MMN_PREPARED:
        // Any message still shown is cleared once the next file is ready, and the prepared
        // parameter is its length.
        HideMessagePanels();
        ShowPanel(MVP_PREPARING, FALSE);
        ShowLength(static_cast<int>(param));
        break;
    case MMN_PLAYING:
        m_nFailedInRow = 0;
        UpdatePlayButton();
        StartAnimation();
        break;
    case MME_STOPPED:
        StopAnimation();
        if (IsVideoPage()) {
            SwitchPageGroup(FALSE, 0);
            RepaintNow(FALSE);
        }
        break;
    case MMN_PAUSED:
    case MMN_ENDED:
        StopAnimation();
        UpdatePlayButton();
        break;
    case MMN_POSITION:
    case MMN_SEARCHPOS:
        ShowPosition(static_cast<int>(param));
        break;
    case MVN_POSITIONNOW:
    case MVN_SEARCHPOSNOW:
        ShowPosition(static_cast<int>(param));
        // The NOW variants also mark the view for an immediate update.
        MarkUpdate();
        break;
    default:
        return OnModeNotice(kind, param, visible);
    }
    return 0;
}

int CMediaView::OnModeNotice(int kind, LPARAM param, BOOL visible)
{
    switch (kind) {
    case MMN_VIDEOSHOWN:
    case MMN_OVERLAYOFF:
    case MME_HOLDEND:
        if (visible && IsVideoPage()) {
            // Returning to video keeps the controls up while the drive is locked. A hold's end
            // always repaints; the other notices repaint only with a nonzero param.
            SwitchPageGroup(!IsDriveLocked(), 0);
            if (kind == MME_HOLDEND || param)
                RepaintNow(FALSE);
        }
        break;
    case MMN_OVERLAYON:
    case MME_HOLDBEGIN:
        if (visible && IsVideoPage()) {
            SwitchPageGroup(FALSE, 0);
            if (kind == MME_HOLDBEGIN || param)
                RepaintNow(FALSE);
        }
        break;
    case MVN_PREVIEWSTART:
        ShowPreviewStyle(TRUE);
        ShowPreviewNames();
        break;
    case MVN_PREVIEWMOVE:
        ShowPreviewNames();
        break;
    case MVN_PREVIEWEND:
        ShowPreviewStyle(FALSE);
        ShowTexts();
        break;
    case MVN_AUTOSTEPON:
    case MVN_AUTOSTEPOFF:
        ShowAutoStepIndicator(kind == MVN_AUTOSTEPON);
        break;
    case MVN_FASTSEARCHON:
        // Each fast-search notice acts only with a nonzero param.
        if (param)
            ShowFastSearchIndicator(TRUE);
        break;
    case MVN_FASTSEARCHTURN:
        if (param) {
            // Hiding and showing again redraws the direction panel for the new speed.
            ShowFastSearchIndicator(FALSE);
            ShowFastSearchIndicator(TRUE);
        }
        break;
    case MVN_FASTSEARCHOFF:
        if (param)
            ShowFastSearchIndicator(FALSE);
        break;
    case MVN_NAMES:
        if (visible)
            ShowTexts();
        // The flag is only set here, never cleared; Layout clears it.
        m_bNamesBehind = m_bNamesBehind || !visible;
        break;
    case MMN_RESET:
        StopAnimation();
        ChangeMode(MVG_UNPLAYABLE, 0);
        break;
    case MMN_LOOP:
        ShowRepeatIndicator(param != 0);
        break;
    case MMN_RANDOM:
        ShowRandomIndicator(param != 0);
        break;
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Buttons

int CMediaView::OnButton(int code, int kind, LPARAM param)
{
    const bool press = kind == AEV_DEFAULT;
    switch (code) {
    case ACMD_PARKBRAKE:
        if (IsVideoPage())
            SwitchVideoGroup();
        if (Has(MVM_PARK))
            ShowParkNotice(IsDriveLocked());
        // The return of 0 leaves the park brake for other handlers as well.
        return 0; // every screen hears the park brake
    case MSC_MESSAGECLOSE1:
    case MSC_MESSAGECLOSE1 + 1:
    case MSC_MESSAGECLOSE3:
        CloseView();
        return 1;
    case MSC_SHOWPAGEA:
        ShowPageA();
        return 1;
    case MSC_SHOWPAGEB:
        // Page B stays closed while the drive is locked.
        if (!IsDriveLocked())
            ShowPageB();
        return 1;
    case MSC_SHOWPAGEC:
        ShowPageC();
        return 1;
    case MSC_VIDEOCONTROLS:
        ShowDefaultGroup();
        return 1;
    case MSC_STEPPAGEA:
        NextPageA(0);
        return 1;
    case MSC_STEPPAGEB:
        NextPageB(0);
        return 1;
    case MSC_STEPPAGEC:
        NextPageC(0);
        return 1;
    case MVC_STORAGE:
        // A storage of 0 is ignored; the choice panel closes before the services switch storage.
        if (m_pServices && param) {
            ShowPanel(MVP_STORAGECHOICE, FALSE);
            m_pServices->SelectStorage(static_cast<int>(param));
        }
        return 1;
    default:
        break;
    }
    // A press on a C page plays the file named by that page's text, when it has one.
    if (MediaInRange(code, IXPAGE_C_FIRST, IXPAGE_C_LAST) && press) {
        ShowDefaultGroup();
        IxString name;
        if (IxElement* page = Child(code))
            page->Query(IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&name));
        if (m_pModel && !name.IsEmpty())
            m_pModel->Targets().PlayTargetByName(name.Text(), TRUE);
        return 1;
    }
    // Without a model, the mode and trick buttons are skipped.
    if (!m_pModel)
        return IxSheet::ActionIsInvoked(code, kind, param);
    if (const int r = OnModeButton(code, kind); r >= 0)
        return r;
    const int r = m_tricks.OnButton(code, kind, param);
    return r >= 0 ? r : IxSheet::ActionIsInvoked(code, kind, param);
}

void CMediaView::ShowDefaultGroup()
{
    if (m_pModel && m_pModel->Video().GetDisplayMode() != kMediaNoVideo)
        SwitchVideoGroup();
    else
        ShowDefaultPage(GetPageC());
}

BOOL CMediaView::TakenByBinding(int code)
{
    // Only a press with command 0 can be taken; a bound command word is acted on directly.
    if (GetCurrentCommand() != 0)
        return FALSE;
    int lit[5] = {};
    int n = 0;
    const DWORD trick = m_pModel->TrickPlay().GetBits();
    if (m_pServices && m_pServices->IsPreviewing())
        lit[n++] = m_pServices->GetSkipDirection() ? MSC_SEARCHFORWARD : MSC_SEARCHBACK;
    if ((trick & MVT_AUTOSTEP) && m_pServices)
        lit[n++] = m_pServices->GetAutoStepDirection() ? MVC_AUTOSTEPFWD : MVC_AUTOSTEPBACK;
    if ((trick & MTB_FASTSEARCH) && m_pServices)
        lit[n++] = m_pServices->GetFastSearchSpeed() ? MVC_SEARCHFWDRUN : MVC_SEARCHBACKRUN;
    // The repeat kind is 0 for one, 1 for folder and 2 for all, as an offset from MVC_REPEATONE
    // and MVC_RANDOM.
    const int kind = m_pModel->Targets().IsRepeatOne() ? 0 : m_pModel->Targets().IsRepeatFolder() ? 1 : 2;
    if (m_pModel->Targets().IsLoopOn())
        lit[n++] = MVC_REPEATONE + kind;
    if (m_pModel->Targets().IsRandom())
        lit[n++] = MVC_RANDOM + kind;
    IxElementWatch self(this);
    // Also taken when the view died during the dispatch, so the caller stops.
    return DispatchChildNotice(code, AEV_DEFAULT, lit, n) || !self.Alive();
}

void CMediaView::SelectMode(BOOL kindSelected, BOOL on, void (CMediaView::*select)(), void (CMediaView::*off)())
{
    // Positive selects, negative turns off, and 0 toggles. Example: folder repeat with loop on and
    // a repeat-folder press at 0 calls LoopOff; the same press with repeat one on selects folder
    // repeat.
    const int command = GetCurrentCommand();
    if (command > 0)
        (this->*select)();
    else if (command < 0)
        (this->*off)();
    else if (on && kindSelected)
        (this->*off)();
    else
        (this->*select)();
}

int CMediaView::OnModeButton(int code, int kind)
{
    const bool press = kind == AEV_DEFAULT;
    MMediaModel* m = m_pModel;
    switch (code) {
    case MSC_PLAY:
        m->TargetScanTimerStep();
        return 1;
    case MSC_PAUSE:
        // During play tricks pause calls TargetScanTimerStep; otherwise it ends the trick mode.
        if (m->TrickPlay().GetBits() & MVT_PLAYTRICKS)
            m->TargetScanTimerStep();
        else
            m->EndTrickMode();
        return 1;
    case MVC_REPEAT:
        if (!press)
            return 1;
        if (GetCurrentCommand() != 0)
            ToggleLoop(FALSE); // re-sent by a binding: set on
        else if (!TakenByBinding(code))
            ToggleLoop(TRUE);
        return 1;
    case MVC_REPEATONE:
        SelectMode(m->Targets().IsRepeatOne(), m->Targets().IsLoopOn(), &CMediaView::SetRepeatOneMode,
                   &CMediaView::LoopOff);
        return 1;
    case MVC_REPEATFOLDER:
        SelectMode(m->Targets().IsRepeatFolder(), m->Targets().IsLoopOn(), &CMediaView::SetRepeatFolderMode,
                   &CMediaView::LoopOff);
        return 1;
    case MVC_REPEATALL:
        SelectMode(m->Targets().IsRepeatWholeList(), m->Targets().IsLoopOn(), &CMediaView::SetRepeatAllMode,
                   &CMediaView::LoopOff);
        return 1;
    case MVC_RANDOM:
        if (!press)
            return 1;
        if (GetCurrentCommand() != 0)
            ToggleRandom(FALSE); // re-sent by a binding: set on
        else if (!TakenByBinding(code))
            ToggleRandom(TRUE);
        return 1;
    // Selecting the random kind that is already on turns random off.
    case MVC_RANDOMFOLDER:
        SelectMode(m->Targets().IsRepeatFolder(), m->Targets().IsRandom(), &CMediaView::SetRandomFolderMode,
                   &CMediaView::RandomOff);
        return 1;
    case MVC_RANDOMALL:
        SelectMode(!m->Targets().IsRepeatFolder(), m->Targets().IsRandom(), &CMediaView::SetRandomAllMode,
                   &CMediaView::RandomOff);
        return 1;
    default:
        return -1;
    }
}

void CMediaView::StartTargetScan(int direction)
{
    // Without services, the target is stepped directly on the model, forward for a nonzero
    // direction.
    if (m_pServices)
        m_pServices->StartTargetScan(direction);
    else if (m_pModel)
        m_pModel->Targets().StepTarget(direction != 0, TRUE);
}

// ---------------------------------------------------------------------------
// Repeat and random

void CMediaView::ToggleLoop(BOOL toggle)
{
    if (m_pModel)
        m_pModel->Targets().SetLoop(toggle ? !m_pModel->Targets().IsLoopOn() : TRUE, TRUE);
}

void CMediaView::SetRepeatOneMode()
{
    // Nothing is changed when repeat one is already looping.
    if (m_pModel && !(m_pModel->Targets().IsRepeatOne() && m_pModel->Targets().IsLoopOn())) {
        m_pModel->Targets().SetRepeatOne(FALSE);
        m_pModel->Targets().SetLoop(TRUE, TRUE);
    }
}

void CMediaView::SetRepeatFolderMode()
{
    if (m_pModel && !(m_pModel->Targets().IsRepeatFolder() && m_pModel->Targets().IsLoopOn())) {
        m_pModel->Targets().SetRepeatFolder(FALSE);
        m_pModel->Targets().SetLoop(TRUE, TRUE);
    }
}

void CMediaView::SetRepeatAllMode()
{
    if (m_pModel && !(m_pModel->Targets().IsRepeatWholeList() && m_pModel->Targets().IsLoopOn())) {
        // ClearRepeat leaves whole-list repeat, and the loop is turned on after it.
        m_pModel->Targets().ClearRepeat(FALSE);
        m_pModel->Targets().SetLoop(TRUE, TRUE);
    }
}

void CMediaView::LoopOff()
{
    // Turning an already-off loop off again is skipped.
    if (m_pModel && m_pModel->Targets().IsLoopOn())
        m_pModel->Targets().SetLoop(FALSE, TRUE);
}

void CMediaView::ToggleRandom(BOOL toggle)
{
    if (m_pModel)
        m_pModel->Targets().SetRandom(toggle ? !m_pModel->Targets().IsRandom() : TRUE, TRUE);
}

void CMediaView::SetRandomFolderMode()
{
    if (m_pModel && !(m_pModel->Targets().IsRepeatFolder() && m_pModel->Targets().IsRandom())) {
        m_pModel->Targets().SetRepeatFolder(FALSE);
        m_pModel->Targets().SetRandom(TRUE, TRUE);
    }
}

void CMediaView::SetRandomAllMode()
{
    // Random over everything counts as random without folder repeat; only then is nothing changed.
    if (m_pModel && !(!m_pModel->Targets().IsRepeatFolder() && m_pModel->Targets().IsRandom())) {
        m_pModel->Targets().ClearRepeat(FALSE);
        m_pModel->Targets().SetRandom(TRUE, TRUE);
    }
}

void CMediaView::RandomOff()
{
    // Random is turned off only when it is on.
    if (m_pModel && m_pModel->Targets().IsRandom())
        m_pModel->Targets().SetRandom(FALSE, TRUE);
}
