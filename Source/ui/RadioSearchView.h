// The progress of a tuner model's channel scan, over the whole screen that
// runs it: the dimmed screen, the panel with its title, the bar of the
// channels searched, "searched / total" under it and the cancel button
// (3502, which the radio view turns into the model's scan cancel).
//
// Attached while a scan runs, it reads where the scan stands; after that the
// model's notices drive it: 46 (the scan began) gives the total unless it
// is known already, 49 (the scan went on) the channels searched. SetTotal
// and SetPosition are the two operations a screen's own search popup
// replaces to show the same progress its own way. User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Types.h"

class IxImage;
class IxStaticText;
class RadioModel;

class CRadioSearchView : public IxView {
public:
    // The model (may be null) is held until the view goes.
    explicit CRadioSearchView(RadioModel* model);
    ~CRadioSearchView() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    // The model's notices; always 0: they go on to the screen.
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    void Draw(IxPaintRecord* record) override;

    // The channels the scan covers (0 or less: not known).
    virtual void SetTotal(int total);
    // The channels searched so far.
    virtual void SetPosition(int position);

    int GetTotal() const { return m_nTotal; }
    int GetPosition() const { return m_nPosition; }
    // The scan ran already when the view came.
    BOOL KnewSearchAtAttach() const { return m_bKnownAtAttach; }
    // The count under the bar ("5 / 20"; empty without a total).
    IxString CountText() const;
    // The bar's width for the progress: none without a total, full at it.
    int BarWidth() const;
    // Where the panel, the bar and the count stand in the view.
    RECT PanelRect() const;
    RECT BarRect() const;

    static constexpr int kPanelWidth = 642;
    static constexpr int kPanelHeight = 124;
    static constexpr int kBarWidth = 374;
    static constexpr int kBarHeight = 10;

private:
    void Attach();
    void ShowCount();

    IxRef<RadioModel> m_pModel;
    BOOL m_bKnownAtAttach = FALSE;
    IxListenScope m_listen; // the model, from attach to detach
    int m_nTotal = -1;
    int m_nPosition = -1;
    IxRef<IxImage> m_pBar;
    IxStaticText* m_pCount = nullptr; // a child: the view owns it
};
