// The control page (page 3300) of the FM and AM screens: the band title,
// the frequency with its unit, the station name, stereo or mono, the
// position of the frequency among the presets, the equaliser selector, the
// level meter, the four tuning arrows, the right-hand buttons (picture in
// picture, the other band, the channel list, the automatic store) and the
// strip of eight presets.
//
// The page turns its arrows and the unit's tuning and preset keys into
// model operations or into commands it queues for the screen and the
// preset strip. The right arrow (11610) and the seek-up key: a short press
// tunes the next station of the band's found list (a seek up when the list
// is empty), a long press seeks up; either cancels a running seek. The up
// and down arrows (3741, 3740) step the frequency; held, the screen steps
// on. While the automatic store runs only the scan key and the store
// button are heard. While attached the page also registers the engineering
// screen's access gesture. User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Types.h"

class CFmAmRadioModel;

class CRadioControlView : public IxView {
public:
    // The model (may be null) gets a reference of the page.
    CRadioControlView(BOOL fm, CFmAmRadioModel* model);
    ~CRadioControlView() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    // Always 0: the actions travel on.
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    BOOL IsFm() const { return m_bFm; }
    // Shows the band's title picture.
    void ShowBandTitle();
    // "k/n" of the current frequency among the band's n presets; empty when
    // it is none of them.
    void ShowPresetPosition();

    static constexpr int kHoldMs = 800;
    static constexpr int kRepeatMs = 500;

private:
    void AddChildren();
    void AddLabels();
    void Attach();
    void Detach();
    // The arrows 11610 / 11611 and the seek keys 10101 / 10102.
    void OnSeekArrow(BOOL up, int kind);
    // The frequency keys 10131 / 10132.
    void OnFrequencyKey(BOOL up, int kind);
    // The preset keys 10161 / 10162.
    void OnPresetKey(BOOL up, int kind);
    void Press(int id, BOOL on);
    BOOL IsPressed(int id);
    BOOL Seeking() const;
    void CancelSeek();
    void NextListed(BOOL up);

    BOOL m_bFm;
    IxRef<CFmAmRadioModel> m_pModel;
    IxListenScope m_listen; // the keys, the buttons and the model, from attach to detach
};
