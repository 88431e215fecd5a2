// What every popup shares: being shown once (as a layer, or in the kernel's
// modal loop), its time-out, and one answer whatever ends it: its OK or
// Cancel button (BTN_POPUP_OK, BTN_POPUP_CANCEL), its time-out, its layer
// taken away by someone else, or its deletion while it is shown.
//
// A popup derives from CPopupCore<IxView>, or CPopupCore<IxChildWindowView>
// for one that stands on a window of its own; it builds itself in OnCreate
// and calls Answer for what its own controls mean (the core answers the two
// buttons and the time-out).
//
// How the answer goes out:
// - shown as a layer: the owner hears a PPN_* notice (an action whose id is
//   the popup's id; which endings it hears is the popup's PopupNotices) and
//   the layer goes after the current broadcast (a layer taken away is going
//   already and is not asked for again);
// - shown modal: the loop ends with 1 (OK), 2 (Cancel) or 0 (time-out, taken
//   away, deleted); the time-out and the endings from outside are also
//   posted as PPN_CLOSED, as for a layer.
//
//     class CCardPopup : public CPopupCore<IxView> {
//     public:
//         CCardPopup() : CPopupCore(3000, PopupNotices::All) {}
//         int OnCreate(const IxElementParams*) override; // rows, an OK button
//     };
//     (new CCardPopup)->Show(this, 10066, kMessageBox, -1); // this hears {10066, PPN_OK} or {10066, PPN_CLOSED}
#pragma once

#include "Lib_cpp/controls/ChildWindowView.h"
#include "Lib_cpp/controls/View.h"
#include "Source/base/ShellIds.h"
#include "Source/ui/PopupParts.h"
#include "platform/base/Types.h"

// How a popup ended.
enum class PopupEnd {
    Ok,      // OK pressed (or a popup without buttons touched)
    Cancel,  // Cancel pressed
    TimeOut, // its time-out ran out
    Closed,  // its layer taken away by someone else, or deleted while shown
};

// Which endings a popup shown as a layer tells its owner.
enum class PopupNotices {
    All,       // every ending
    NotClosed, // all but a close from outside (the popup handles that itself)
    None,      // none: the popup just goes
};

// When the time-out starts.
enum class PopupTimeoutStart {
    FirstPause, // when the frame has first painted the popup
    Attach,     // when its layer is attached
};

template <class View> class CPopupCore : public View {
public:
    // timeoutMs 0 (or less): the popup stays until it is answered.
    CPopupCore(int timeoutMs, PopupNotices notices, PopupTimeoutStart start = PopupTimeoutStart::FirstPause);
    // Deleted while shown and not answered: the popup answers as taken away
    // (and a modal loop it runs ends).
    ~CPopupCore() override;

    // Gives the popup its id and place (screen coordinates) and pushes it as
    // a layer of the owner (none: a layer of its own) at the priority (a
    // windowed popup: the level of its top layer). The frame owns the popup
    // from here on. 0 when the kernel is missing, the id is not positive, or
    // the popup was shown already.
    BOOL Show(IxElement* owner, int id, const RECT& rect, int priority);
    // Shows the popup as the frame's modal layer and runs the modal loop
    // until the popup answers: 1 OK, 2 Cancel, 0 time-out or closed; -1 when
    // it could not be shown or its owner went. The popup is gone when this
    // returns.
    int ShowModal(IxElement* owner, int id, const RECT& rect);

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    BOOL IsModal() const { return m_bModal; }
    // 1 once the popup has answered (or was taken away).
    BOOL HasAnswered() const { return m_bAnswered; }
    int GetTimeout() const { return m_nTimeout; }
    static constexpr UINT_PTR TimerId() { return ToTimerId(TM_POPUPTIMEOUT); }

protected:
    // The popup's answer; only the first counts. A modal popup may be gone
    // when this returns: touch nothing of it afterwards.
    void Answer(PopupEnd end);
    // Pushes the created popup as the layer Show asked for.
    virtual void PushOwnLayer(IxElement* owner, int priority);

private:
    BOOL Prepare(int id, const RECT& rect);
    void StartTimeout();
    // Tells the owner or the modal loop; after a modal answer the popup may
    // be gone.
    void Deliver(PopupEnd end);

    int m_nTimeout;
    PopupNotices m_notices;
    PopupTimeoutStart m_start;
    BOOL m_bModal = FALSE;
    BOOL m_bShown = FALSE;
    BOOL m_bAnswered = FALSE;
};

extern template class CPopupCore<IxView>;
extern template class CPopupCore<IxChildWindowView>;
