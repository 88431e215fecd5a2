// The variants of the radio view:
//
// - CRadioOSDView: the tuner part of the on-screen display. It takes the
//   main zone's audio when it is shown (saying so as a picture-in-picture
//   screen), shows the model's video at target 0, ignores the resume and
//   pause events of the screens, and raises and lowers the sheet's tuning
//   and scanning indicator events with the model.
// - CZoneRadioView: a radio panel of the dual-zone screen, bound to its zone.
// - CRadioPIPView: a picture-in-picture window; it says so when it takes the
//   source for its zone.
#pragma once

#include "Source/ui/RadioView.h"

class CRadioOSDView : public CRadioView {
public:
    explicit CRadioOSDView(RadioModel* model);
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

private:
    // The tuning (1) and scanning (2) indicator events as the model stands.
    void PostSearchEvents(BOOL attached);
};

class CZoneRadioView : public CRadioView {
public:
    CZoneRadioView(int zone, RadioModel* model) : CRadioView(zone, model) {}
};

class CRadioPIPView : public CRadioView {
public:
    explicit CRadioPIPView(RadioModel* model);
};
