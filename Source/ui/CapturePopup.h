// The capture popup: one picture over the whole popup, shown for a moment
// after a screen capture; it closes itself after its display time (0: it
// stays until its screen takes it away).
//
//     auto* popup = new CCapturePopup(nullptr, 1000); // the DVD capture picture
//     popup->Show(this, 10811, RECT{138, 175, 138 + 524, 175 + 129}, -1);
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/String.h"
#include "Source/ui/PopupCore.h"
#include "platform/base/Types.h"

class CCapturePopup : public CPopupCore<IxView> {
public:
    // The picture when none is given.
    static const WCHAR kDefaultImage[];

    // imagePath: null or empty for the default picture.
    CCapturePopup(LPCWSTR imagePath, int displayMs);

    int OnCreate(const IxElementParams* params) override;

    int GetDisplayTime() const { return GetTimeout(); }
    const IxString& GetImagePath() const { return m_path; }

private:
    IxString m_path;
};
