// The value stepper of the audio and display settings: a value within
// [minimum, maximum] with an increase button (LEVEL_INCREASE) and a
// decrease button (LEVEL_DECREASE). A derived slider adds its value display
// as the child LEVEL_VALUE, an image element whose frame shows the value
// (shifted by the maximum when the range is signed, so that -m .. m shows
// frames 0 .. 2m). A step (a touch of a button, or the button's action
// queued) queues the slider's own id (kind 4096) with the new value; at a
// limit the button does nothing. Each button is the size of its picture.
//
// IXP_FRAME sets the value (SetValue); IXQ_CURFRAME answers it.
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "platform/base/Types.h"

class IxImage;

class CLevelSlider : public IxView {
public:
    struct Range {
        int minimum;
        int maximum;
        POINT increase; // the buttons' places in the slider
        POINT decrease;
    };

    CLevelSlider();
    // The images' references pass to the slider.
    CLevelSlider(IxImage* increase, IxImage* decrease, const Range& range);
    ~CLevelSlider() override;

    // Places the two buttons in the size of the increase image.
    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    int SetProperty(int id, LPARAM value) override;
    int Query(int code, LPARAM* out) override;
    int OnChildNotify(int kind, LPARAM data, IxElement* sender, IxElement* origin) override;

    // Shows the value on LEVEL_VALUE and keeps it (no range check: the
    // buttons keep the range).
    virtual void SetValue(int value);
    int GetValue() const { return m_nValue; }
    int GetMinimum() const { return m_nMinimum; }
    int GetMaximum() const { return m_nMaximum; }

protected:
    IxRef<IxImage> m_pIncrease;
    IxRef<IxImage> m_pDecrease;
    int m_nMaximum = 0;
    int m_nMinimum = 0;
    int m_nValue = 0;
    POINT m_ptIncrease{0, 0};
    POINT m_ptDecrease{0, 0};

private:
    void Step(int delta);
};
