// The media view: binds one file model (MMediaModel: movie, music or photo
// files) to a screen. It turns the model's notifications into texts (folder,
// title, previous and next names, position and length), indicators (repeat,
// random, automatic stepping, fast search, preparing, storage), page
// switches and messages, and the clicks of the screen's buttons into model
// operations. Screens derive from it (through CMediaSheet and its variants)
// and only lay out children with the ids of MediaViewCodes.h; a child that a
// screen lacks is probed once into the absent-children mask and never
// driven.
//
// The trick modes, the preview, the storages and the media scan are asked of
// the model's IxMediaViewServices; without them those buttons do nothing.
// The message and animation timers are identified by the members that hold
// their state (IxTimerId), so that two views never share one.
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/Sheet.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/ui/MediaTrickButtons.h"
#include "Source/ui/MediaViewCodes.h"
#include "platform/base/Types.h"

class MMediaModel;
class IxMediaViewServices;

class CMediaView : public IxSheet {
public:
    // The model's reference passes to the view (may be null).
    CMediaView(MMediaModel* model, int animationInterval);
    ~CMediaView() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    MMediaModel* GetModel() const { return m_pModel; }
    IxMediaViewServices* Services() const { return m_pServices; }
    int GetZone() const { return m_nZone; }
    DWORD GetAbsentMask() const { return m_dwAbsent; }
    int GetMessageState() const { return m_nMessageState; }
    BOOL IsDriveLocked() const;
    void SetHosted(BOOL hosted) { m_bHosted = hosted; }
    void SetTitleStyles(int normal, int preview) { m_titleStyles[0] = {normal, preview}; }
    UINT_PTR MessageTimerId() const { return IxTimerId(&m_nMessageState); }
    UINT_PTR AnimationTimerId() const { return IxTimerId(&m_nAnimationInterval); }

    // ---- Operations of the screens ----
    virtual void BindChildren();
    virtual void RefreshModes();
    virtual void Refresh();
    virtual void TakeSource();
    virtual void ReleaseSource();
    virtual void StartScanWatch() {}
    virtual void ResumeScanTimer() {}
    virtual void StopListening() {}
    virtual void CancelTrick();
    virtual void ChangeMode(int message, LPARAM parameter);
    // The close delay: -1 or 1 close at once, 0 keep, else |ms| (negative:
    // the view closes itself then, positive: it goes back).
    virtual int ShowMessage(int message, LPARAM parameter);
    virtual IxElement* MakeMessagePopup(int, LPARAM) { return nullptr; }
    // The model's video in the view's layout (-1 full screen).
    virtual void ShowVideo();
    // The view goes: the model gives back the video of the view's zone.
    virtual void HideVideo();
    virtual void StartTargetScan(int direction);
    virtual void ToggleLoop(BOOL toggle);
    virtual void SetRepeatOneMode();
    virtual void SetRepeatFolderMode();
    virtual void SetRepeatAllMode();
    virtual void LoopOff();
    virtual void ToggleRandom(BOOL toggle);
    virtual void SetRandomFolderMode();
    virtual void SetRandomAllMode();
    virtual void RandomOff();
    virtual void ShowPanel(int key, BOOL on) { SetIndicator(key, on); }
    virtual void ShowPlayButton(BOOL playing);
    virtual void ShowPosition(int seconds);
    virtual void ShowParkNotice(BOOL on);

    BOOL IsVideoPage() const;
    void HideMessagePanels();
    void ShowDefaultGroup();
    void UpdatePlayButton();
    void ResetProgress();
    void ShowPreviewStyle(BOOL on);
    void ShowRepeatIndicator(BOOL on);
    void ShowRandomIndicator(BOOL on);
    void ShowAutoStepIndicator(BOOL on);
    void ShowFastSearchIndicator(BOOL on);
    void ShowStorageIndicator();
    void ShowTexts();
    void ShowPreviewNames();
    void ShowTags();
    void ShowLength(int seconds);
    void CloseView();
    // The trick-play buttons and the tag's drag.
    CMediaTrickButtons& Tricks() { return m_tricks; }
    // Hands a plain press to the sheet's bindings with the lit buttons;
    // TRUE when a binding took it.
    BOOL TakenByBinding(int code);

protected:
    BOOL Has(unsigned bit) const { return (m_dwAbsent & bit) == 0; }
    BOOL HasIndicator(int key) const { return FindIndicator(key) >= 0; }
    BOOL IsVisible() const { return !HasFlag(IXF_LAYOUTPENDING); }
    // The names skipped while the layout was pending are shown once it is
    // done.
    int Layout(LPARAM arg) override;
    IxElement* Child(int id);
    void SetText(int id, const IxString& text);
    // The page group by the drive-lock rule (B only with video allowed).
    void SwitchVideoGroup();
    int OnModelNotice(int kind, LPARAM param);
    int OnModeNotice(int kind, LPARAM param, BOOL visible);
    int OnButton(int code, int kind, LPARAM param);
    int OnModeButton(int code, int kind);
    void StartAnimation();
    void StopAnimation();
    void OnAttached();
    void OnShown();
    void OnDetached();
    // Route flags of the model's source (video only for a silent model).
    DWORD RouteFlags() const;
    // The repeat or random indicator of the model's scope (folder, one,
    // else all), each key only when the view has it; off hides the three.
    void ShowScopedIndicator(BOOL on, int folderKey, int oneKey, int allKey);
    // The selection of a repeat or random kind with the three-way rule of
    // the bound command word.
    void SelectMode(BOOL kindSelected, BOOL on, void (CMediaView::*select)(), void (CMediaView::*off)());

    int m_nZone = 0;
    IxRef<MMediaModel> m_pModel;
    IxMediaViewServices* m_pServices = nullptr;
    BOOL m_bHosted = FALSE;
    BOOL m_bStartedAtAttach = FALSE;
    int m_nStorageShown = 0;
    int m_nRefreshInterval = 0;
    struct TitleStyle {
        int normal;
        int preview;
    } m_titleStyles[2] = {{-1, -1}, {-1, -1}};
    IxString m_strFolderPattern;
    IxString m_strNamePattern;
    IxString m_strLengthPattern;
    IxString m_strPositionPattern;
    DWORD m_dwAbsent = 0;
    int m_nMessageState = 1;
    int m_nFailedInRow = 0; // files that failed since one last played
    int m_nAnimationInterval;
    int m_nVideoLayout = -1;
    BOOL m_bNamesBehind = FALSE; // a file's names not shown while the layout was pending
    CMediaTrickButtons m_tricks;

private:
    IxListenScope m_listen; // the view's buttons and commands and the model, from attach to detach
};
