// The pages of the system settings screen (besides the information page):
// the menu, the camera and amplifier options, the 3D menu's background
// with its preview, the clock with the calendar, and the two pages of the
// steering-wheel keys (their frames; the key type and the learning fill
// them). Each page is an 800 x 480 view built by the sheet each time the
// screen is shown.
//
// The setting record's fields the pages read and write are reached through
// the accessors below (the record belongs to the setting model).
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/screens/settings/RemoteLearnView.h"
#include "Source/screens/settings/RemoteTypeView.h"
#include "Source/screens/settings/SettingParts.h"
#include "platform/base/Clock.h"
#include "platform/base/Types.h"

// Ids of the system settings screen's pages, buttons and actions.
enum : int {
    SYS_PAGE_MENU = 3300,
    SYS_PAGE_CAMAMP = 11445,
    SYS_PAGE_BACKGROUND = 11446,
    SYS_PAGE_INFO = 11447,
    SYS_PAGE_CLOCK = 11448,
    SYS_PAGE_REMOTETYPE = CRemoteTypeView::PAGE_ID,
    SYS_PAGE_REMOTELEARN = CRemoteLearnView::PAGE_ID,

    SYS_MENU_CAMAMP = 11390,
    SYS_MENU_BACKGROUND = 11391,
    SYS_MENU_INFO = 11392,
    SYS_MENU_CLOCK = 11393,
    SYS_MENU_REMOTE = 11394,
    SYS_MENU_NAVIRUN = 11425,

    SYS_BG_FIRST = 11410, // 11410 ... 11412: the built-in pictures
    SYS_BG_USER = 11413,
    SYS_BG_SPARE = 11414,

    SYS_CAM_FRONT = 11415,
    SYS_CAM_REAR = 11416,
    SYS_AMP_INTERNAL = 11417,
    SYS_AMP_ANALOG = 11418,
    SYS_CAM_SPARE = 11419,

    SYS_CLOCK_CALENDAR = 11455,
    SYS_CLOCK_DATE = 11420,
    SYS_CLOCK_AM = 11421,
    SYS_CLOCK_PM = 11422,
    SYS_CLOCK_TIME = 11423,
    SYS_CLOCK_TODAY = 11395,

    SYS_REMOTE_USER = CRemoteTypeView::ID_USERSET, // the learned key type
};

inline constexpr int kBuiltInBackgrounds = 3;
inline constexpr int kGateBackgroundChars = 260; // the record's path field, with its terminator
inline constexpr const WCHAR* kUserBackgroundFile = u"\\USER_BG\\User_BG.bmp";
// The built-in background pictures of the menu, in button order.
extern const WCHAR* const kBuiltInBackgroundFiles[kBuiltInBackgrounds];

// ---- The setting record's fields these pages use ----
// The option flags: 1 the front camera, 0 the rear camera.
int SysGetOptionFlag(int which);
void SysSetOptionFlag(int which, BOOL on);
// The amplifier type: 1 the internal amplifier, 0 the analog output.
int SysGetAmplifierType();
void SysSetAmplifierType(int type);
// The navigation program starts at power-on when non-zero.
int SysGetNaviExecute();
void SysSetNaviExecute(int on);
// The 3D menu's background: the stored path (read only within its field)
// when it names an existing file, else the default picture.
IxString SysGetGateBackground();
// Stores a path (cut to the field); FALSE without the setting model.
BOOL SysSetGateBackground(const WCHAR* path);
// The user's picture on the first SD card; empty when the card is not
// mounted or the file is not there.
IxString SysUserBackgroundPath();

// A page of the screen: built with its content in OnCreate.
// The frame of a system page: its wider title, the disc screens' back
// picture, buttons that take the touch over their whole picture.
inline PageFrame SystemFrame(const WCHAR* background, const WCHAR* title, int backId, BOOL indicatorBar = TRUE)
{
    return PageFrame{background, title,        backId, 203, indicatorBar, u"\\NAND\\Wren\\Images\\DVD\\Back_all.bmp",
                     SID_CLOSE,  IXF_HITCLIENT};
}

class CSystemPage : public IxView {
public:
    // The page of the id: the system pages, or the steering-wheel key
    // pages (RemoteTypeView.h, RemoteLearnView.h); null for another id.
    static IxView* New(int pageId);
};

class CSystemMenuView : public CSystemPage {
public:
    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
};

class CCameraAmpView : public CSystemPage {
public:
    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    // Shows the stored camera flags and amplifier type.
    void ShowStored();
};

class CBackgroundView : public CSystemPage {
public:
    CBackgroundView();
    ~CBackgroundView() override;
    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM value) override;
    const IxString& GetPreviewPath() const { return m_preview; }

private:
    void Choose(int button, const IxString& path);
    void Preview(const IxString& path);

    IxString m_preview;
    IxListenScope m_listen; // the background buttons, from attach to detach
};

class CClockView : public CSystemPage {
public:
    static constexpr UINT_PTR kTimer = 1;
    static constexpr int kFirstTickMs = 100;
    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    // Writes the date and the 12-hour time of a moment; answers the
    // milliseconds to the next minute.
    int ShowTime(const SYSTEMTIME& now);
};
