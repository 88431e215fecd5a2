// The phonebook download popup: a progress bar that creeps on one step per
// period while the phone's contacts come in (it starts over every 100
// steps), with Cancel. The owner hears {popup id, PPN_CANCEL} for Cancel.
//
//     (new CPhonebookDownloadPopup(300))->Show(this, 12536, kMessageBox, -1);
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/image/Image.h"
#include "Source/ui/PopupCore.h"
#include "platform/base/Types.h"

class CPhonebookDownloadPopup : public CPopupCore<IxView> {
public:
    static const WCHAR kBackgroundImage[];
    static const WCHAR kBarImage[];
    // The bar's place inside the popup and its full width.
    static constexpr RECT kBarBox{44, 103, 44 + 433, 113};
    static constexpr int kFullWidth = 433;
    static constexpr int kStepsPerRound = 100;

    // periodMs: the time of one step (0: the bar moves only by SetStep).
    explicit CPhonebookDownloadPopup(int periodMs);
    ~CPhonebookDownloadPopup() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    void Draw(IxPaintRecord* record) override;

    // Sets the step (negative: no bar) and repaints.
    void SetStep(int step);
    int GetStep() const { return m_nStep; }
    int GetBarWidth() const { return m_nWidth; }
    // The bar's width at a step.
    static int BarWidth(int step);

private:
    UINT_PTR StepTimerId() const { return reinterpret_cast<UINT_PTR>(&m_nPeriod); }

    int m_nPeriod; // its address is the step timer's id
    int m_nStep = -1;
    int m_nWidth = 0;
    IxRef<IxImage> m_pBar;
};
