// The two screen savers the shell shows after the idle delay:
//
// - CSpectrumSaverView (view 10042): fourteen moving bars between two side
//   pictures on black; every 200 ms each bar takes a new level 0-18.
// - CScreenSaverView (view 10043): a slide show of the pictures ("jpg",
//   "bmp", "png", "gif") in "\ScreenSaver\" of the first SD card, one every
//   5 s, in the folder's order, wrapping at the end. A picture's size is read
//   from its header before it is decoded: one of 6,000,000 pixels or more
//   is never decoded; a popup says so for 3 s on black, then the next
//   picture follows.
//
// The shell decides when they run and ends them on a touch or a key.
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/base/ShellIds.h"
#include "platform/base/Types.h"

#include <vector>

class CSpectrumSaverView : public IxView {
public:
    enum : int {
        ID_BAR_FIRST = 11300, // 11300 ... 11313
        BAR_COUNT = 14,
        BAR_LEVELS = 19,
        TIMER_BARS = 16000,
        BAR_PERIOD_MS = 200,
    };

    LRESULT OnEvent(int code, LPARAM param) override;
    int OnCreate(const IxElementParams* params) override;

    // The level each bar shows.
    int GetBarLevel(int bar) const;

private:
    void Step();
};

class CScreenSaverView : public IxView {
public:
    enum : int {
        ID_SAVERERROR = FID_POPUP_SAVERERROR, // VIEWID_SAVERERROR: the size popup has gone
        TIMER_NEXT = 25000,
        NEXT_PERIOD_MS = 5000,
    };
    static constexpr long long kMaxPixels = 6000000;

    CScreenSaverView();
    ~CScreenSaverView() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM value) override;

    // The pictures found at the last attach, in order.
    const std::vector<IxString>& GetPictures() const { return m_pictures; }
    int GetIndex() const { return m_nIndex; }
    // Whether the picture shown could be decoded within the size limit.
    BOOL IsShowing() const { return m_bShowing; }

    // Width and height from the file's header alone; FALSE when it cannot
    // be read or is no picture.
    static BOOL ReadPictureSize(LPCWSTR path, int* width, int* height);
    // The same from a file's first bytes.
    static BOOL PictureSizeOf(const BYTE* data, DWORD size, int* width, int* height);
    // 1 when the picture has fewer than 6,000,000 pixels.
    static BOOL IsSizeAccepted(int width, int height);

private:
    void ListPictures();
    // Shows the picture at the index; FALSE (with the popup) when refused.
    BOOL ShowPicture(int index);
    void Black();

    std::vector<IxString> m_pictures;
    int m_nIndex = 0;
    BOOL m_bShowing = FALSE;
    IxListenScope m_listen; // a picture's failure, from attach to detach
};
