/*
 * Implements the system pages and the accessors for the fields of the setting record they use. The
 * Sys functions read and write words and UTF-16 text at fixed offsets of the byte record from
 * GetSettingStatus, and give a default when there is no record. CSystemPage::New makes a fresh
 * view for a page id. Each view builds its frame and buttons in OnCreate and, on IXEV_ATTACHED,
 * shows the stored values. The background page previews and stores a picture path, and the clock
 * page re-arms its timer each minute to redraw the date and time.
 */
#include "Source/screens/settings/SystemPages.h"

#include "Source/screens/settings/RemoteLearnView.h"
#include "Source/screens/settings/RemoteTypeView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Utility.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/SettingModel.h"
#include "Source/screens/settings/CalendarView.h"
#include "Source/screens/settings/SettingParts.h"
#include "Source/screens/settings/SystemInfoView.h"
#include "platform/base/Text.h"

#include <cstdio>
#include <new>

using namespace settingfont;

// The order follows the buttons: the button id minus SYS_BG_FIRST indexes this table both on
// attach and on a press.
const WCHAR* const kBuiltInBackgroundFiles[kBuiltInBackgrounds] = {
    u"\\NAND\\Wren\\Images\\3Dgate\\type01.bmp",
    u"\\NAND\\Wren\\Images\\3Dgate\\type06.bmp",
    u"\\NAND\\Wren\\Images\\3Dgate\\type07.bmp",
};

namespace {

constexpr int kSystemMounted = 3; // a storage's state when its files can be read
constexpr DWORD kSystemTextFlags = IXF_HCENTER | IXF_VCENTER;
constexpr const WCHAR* kWeekDayNames[7] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};

// Any non-zero which selects option 1, so 2 reads the same field as 1 (the front camera).
DWORD OptionOffset(int which)
{
    return which ? SETTING_OPTION1 : SETTING_OPTION0;
}

// Copies byte by byte into WCHARs with no conversion; it serves the ASCII text that snprintf
// writes below.
IxString Widen(const char* text)
{
    IxString out;
    for (const char* c = text; *c; ++c) {
        const WCHAR ch = static_cast<WCHAR>(*c);
        out.Append(&ch, 1);
    }
    return out;
}

// A row of a page's button table: its id, its picture in the settings folder, its left edge, its
// width and its frame count. The y and the height are given by each page's loop.
struct SystemMenuButton {
    int id;
    const WCHAR* picture;
    int x;
    int width;
    int frames;
};

} // namespace

// ---------------------------------------------------------------------------
// The record's fields

int SysGetOptionFlag(int which)
{
    const BYTE* status = GetSettingStatus();
    // With no record the flag reads 0; otherwise any non-zero word reads as 1.
    return status ? SettingWord(status, OptionOffset(which)) != 0 : 0;
}

void SysSetOptionFlag(int which, BOOL on)
{
    if (BYTE* status = GetSettingStatus())
        PutSettingWord(status, OptionOffset(which), on ? 1 : 0);
}

int SysGetAmplifierType()
{
    const BYTE* status = GetSettingStatus();
    // With no record the type reads 1, the internal amplifier.
    return status ? SettingWord(status, SETTING_INTROMICOM) : 1;
}

void SysSetAmplifierType(int type)
{
    if (BYTE* status = GetSettingStatus())
        PutSettingWord(status, SETTING_INTROMICOM, type);
}

int SysGetNaviExecute()
{
    const BYTE* status = GetSettingStatus();
    return status ? SettingWord(status, SETTING_NAVIEXECUTE) : 0;
}

void SysSetNaviExecute(int on)
{
    if (BYTE* status = GetSettingStatus())
        PutSettingWord(status, SETTING_NAVIEXECUTE, on);
}

IxString SysGetGateBackground()
{
    IxString path;
    if (const BYTE* status = GetSettingStatus()) {
        // The path is stored as UTF-16 with the low byte first: bytes 0x5C 0x00 give the character
        // 0x005C. Reading stops at the first zero or after kGateBackgroundChars characters.
        for (int i = 0; i < kGateBackgroundChars; ++i) {
            const WCHAR ch
                = static_cast<WCHAR>(status[SETTING_GATEBG + 2 * i] | status[SETTING_GATEBG + 2 * i + 1] << 8);
            if (!ch)
                break;
            path.Append(&ch, 1);
        }
    }
    // An empty field, or a path whose file is gone, falls back to the default picture.
    if (path.IsEmpty() || !IxFileExists(path.Text()))
        path.Assign(kDefaultGateBackground);
    return path;
}

BOOL SysSetGateBackground(const WCHAR* path)
{
    BYTE* status = GetSettingStatus();
    if (!status || !path)
        return FALSE;
    int i = 0;
    // At most kGateBackgroundChars - 1 = 259 characters are copied, so the last slot stays zero
    // and a longer path is cut.
    for (; i < kGateBackgroundChars - 1 && path[i]; ++i) {
        status[SETTING_GATEBG + 2 * i] = static_cast<BYTE>(path[i] & 0xFF);
        status[SETTING_GATEBG + 2 * i + 1] = static_cast<BYTE>(path[i] >> 8);
    }
    // The rest of the field is zeroed, so a shorter path leaves no tail of the path stored before
    // it.
    for (; i < kGateBackgroundChars; ++i)
        status[SETTING_GATEBG + 2 * i] = status[SETTING_GATEBG + 2 * i + 1] = 0;
    return TRUE;
}

IxString SysUserBackgroundPath()
{
    IxString path;
    IxModelCenter* center = IxModelCenter::GetInstance();
    // The first SD card must be in state 3 and its device path known. The user file is then
    // appended to that device path.
    if (!center || center->Devices().GetState(DEVNO_SD0) != kSystemMounted
        || !ModelCenterGetDevicePath(DEVNO_SD0, path))
        return IxString();
    // A failed append or a missing file gives an empty string, which the background page takes as
    // "no user picture".
    if (!path.Append(kUserBackgroundFile, lstrlenW(kUserBackgroundFile)) || !IxFileExists(path.Text()))
        return IxString();
    return path;
}

// ---------------------------------------------------------------------------
// The pages

IxView* CSystemPage::New(int pageId)
{
    // A new view is made on each call. The result is null for an unknown id or when allocation
    // fails.
    switch (pageId) {
    case SYS_PAGE_MENU:
        return new (std::nothrow) CSystemMenuView;
    case SYS_PAGE_CAMAMP:
        return new (std::nothrow) CCameraAmpView;
    case SYS_PAGE_BACKGROUND:
        return new (std::nothrow) CBackgroundView;
    case SYS_PAGE_INFO:
        return new (std::nothrow) CSystemInfoView;
    case SYS_PAGE_CLOCK:
        return new (std::nothrow) CClockView;
    case SYS_PAGE_REMOTETYPE:
        return new (std::nothrow) CRemoteTypeView;
    case SYS_PAGE_REMOTELEARN:
        return new (std::nothrow) CRemoteLearnView;
    default:
        return nullptr;
    }
}

int CSystemMenuView::OnCreate(const IxElementParams* params)
{
    // The base view is created first, before any children are added; its result is returned
    // unchanged.
    const int result = IxView::OnCreate(params);
    AddPageFrame(this, SystemFrame(u"audioset_sub_bg.bmp", u"systemset_title_bg.bmp", SID_BACK));
    // Six buttons at y 156 with height 231. Each x is the previous x plus its width, e.g. 65 + 113
    // = 178.
    const SystemMenuButton buttons[]
        = {{SYS_MENU_CAMAMP, u"camamp_all.bmp", 65, 113, 4},    {SYS_MENU_BACKGROUND, u"bgset_all.bmp", 178, 111, 4},
           {SYS_MENU_INFO, u"systeminfo_all.bmp", 289, 111, 4}, {SYS_MENU_CLOCK, u"calendar_all.bmp", 400, 111, 4},
           {SYS_MENU_REMOTE, u"remote_all.bmp", 511, 111, 4},   {SYS_MENU_NAVIRUN, u"navi_run_all.bmp", 622, 113, 4}};
    for (const SystemMenuButton& b : buttons)
        AddStateButton(this, b.id, Box(b.x, 156, b.width, 231), SettingPicture(b.picture, b.frames), IXF_HITCLIENT);
    return result;
}

LRESULT CSystemMenuView::OnEvent(int code, LPARAM param)
{
    // The run-navigation button shows the stored flag each time the page is attached, not when it
    // is built.
    if (code == IXEV_ATTACHED)
        SetChildSelected(this, SYS_MENU_NAVIRUN, SysGetNaviExecute() != 0, FALSE);
    return IxView::OnEvent(code, param);
}

int CCameraAmpView::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    AddPageFrame(this, SystemFrame(u"camamp_sub_bg.bmp", u"camamp_title_bg.bmp", SID_PAGEBACK));
    AddStateButton(this, SYS_CAM_FRONT, Box(100, 120, 270, 137), SettingPicture(u"camfront_all.bmp", 4), IXF_HITCLIENT);
    AddStateButton(this, SYS_CAM_REAR, Box(429, 120, 270, 137), SettingPicture(u"camback_all.bmp", 4), IXF_HITCLIENT);
    AddStateButton(this, SYS_AMP_INTERNAL, Box(151, 318, 173, 122), SettingPicture(u"inamp_all.bmp", 4), IXF_HITCLIENT);
    AddStateButton(this, SYS_AMP_ANALOG, Box(475, 318, 173, 122), SettingPicture(u"analog_all.bmp", 4), IXF_HITCLIENT);
    return result;
}

void CCameraAmpView::ShowStored()
{
    // The front button follows option flag 1 and the rear button follows flag 0.
    SetChildSelected(this, SYS_CAM_FRONT, SysGetOptionFlag(1), TRUE);
    SetChildSelected(this, SYS_CAM_REAR, SysGetOptionFlag(0), TRUE);
    // The two amplifier buttons exclude each other: any non-zero type selects internal, and zero
    // selects analog.
    const BOOL internal = SysGetAmplifierType() != 0;
    SetChildSelected(this, SYS_AMP_INTERNAL, internal, TRUE);
    SetChildSelected(this, SYS_AMP_ANALOG, !internal, TRUE);
}

LRESULT CCameraAmpView::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED)
        ShowStored();
    return IxView::OnEvent(code, param);
}

// ---------------------------------------------------------------------------
// CBackgroundView

CBackgroundView::CBackgroundView()
{
    // Listens to five ids from SYS_BG_FIRST, 11410 to 11414: the three built-in pictures, the user
    // picture and the spare.
    for (int i = 0; i < 5; ++i)
        m_listen.Hear(SYS_BG_FIRST + i, AEV_DEFAULT);
}

CBackgroundView::~CBackgroundView() = default;

int CBackgroundView::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    // Has no background file and no indicator bar, so the preview set by Preview fills the page.
    AddPageFrame(this, SystemFrame(nullptr, u"usbg_title_bg.bmp", SID_PAGEBACK, FALSE));
    const SystemMenuButton buttons[] = {{SYS_BG_FIRST, u"usbg1_all.bmp", 114, 135, 4},
                                        {SYS_BG_FIRST + 1, u"usbg2_all.bmp", 260, 135, 4},
                                        {SYS_BG_FIRST + 2, u"usbg3_all.bmp", 406, 135, 4},
                                        {SYS_BG_USER, u"userimg_all.bmp", 552, 135, 5}};
    for (const SystemMenuButton& b : buttons)
        AddStateButton(this, b.id, Box(b.x, 355, b.width, 113), SettingPicture(b.picture, b.frames), IXF_HITCLIENT);
    return result;
}

void CBackgroundView::Preview(const IxString& path)
{
    // Keeps the path for GetPreviewPath, makes the picture the view's own background, loaded now,
    // and marks the view for redraw.
    m_preview = path;
    SetBackground(new (std::nothrow) IxBitmapImage(path.Text(), IXLM_NOW));
    MarkUpdate();
}

void CBackgroundView::Choose(int button, const IxString& path)
{
    Preview(path);
    // Selects only the given button among 11410 to 11413 and clears the others; the spare id is
    // not touched.
    for (int id = SYS_BG_FIRST; id <= SYS_BG_USER; ++id)
        SetChildSelected(this, id, id == button, TRUE);
}

LRESULT CBackgroundView::OnEvent(int code, LPARAM param)
{
    // The listen scope sees every event before the page handles it.
    m_listen.Follow(this, code);
    if (code == IXEV_ATTACHED) {
        const IxString path = SysGetGateBackground();
        // The stored path must equal a built-in file exactly. A path that matches none of them
        // selects the user button.
        int chosen = SYS_BG_USER;
        for (int i = 0; i < kBuiltInBackgrounds; ++i)
            if (path.Equals(kBuiltInBackgroundFiles[i]))
                chosen = SYS_BG_FIRST + i;
        Choose(chosen, path);
        // The user button is enabled only while the card's picture can be found.
        SetChildEnabled(this, SYS_BG_USER, !SysUserBackgroundPath().IsEmpty(), FALSE);
    } else if (code == IXEV_DETACHED) {
        // Clears every selection on detach; the next attach selects again from the stored path.
        for (int id = SYS_BG_FIRST; id <= SYS_BG_USER; ++id)
            SetChildSelected(this, id, FALSE, FALSE);
    }
    return IxView::OnEvent(code, param);
}

int CBackgroundView::ActionIsInvoked(int code, int, LPARAM)
{
    IxString path;
    // Codes 11410 to 11412 pick a built-in file by offset. If that file is missing, the path stays
    // empty.
    if (code >= SYS_BG_FIRST && code < SYS_BG_FIRST + kBuiltInBackgrounds) {
        if (IxFileExists(kBuiltInBackgroundFiles[code - SYS_BG_FIRST]))
            path.Assign(kBuiltInBackgroundFiles[code - SYS_BG_FIRST]);
    } else if (code == SYS_BG_USER) {
        path = SysUserBackgroundPath();
    }
    // A missing picture, or the user's without its card, changes nothing.
    if (path.IsEmpty())
        return 1;
    // Previews and selects first, then stores the path. The answer is 1 for every code, whether
    // handled or not.
    Choose(code, path);
    SysSetGateBackground(path.Text());
    return 1;
}

// ---------------------------------------------------------------------------
// CClockView

int CClockView::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    AddPageFrame(this, SystemFrame(u"calendar_sub_bg.bmp", u"calendar_title_bg.bmp", SID_PAGEBACK));
    // The calendar gets its own params, 400 x 350 at (43, 149). If allocation fails, the page is
    // built without it.
    if (auto* calendar = new (std::nothrow) CCalendarView) {
        IxElementParams place{};
        place.Clear();
        place.Set(43, 149, 400, 350, SYS_CLOCK_CALENDAR, 0);
        calendar->Create(&place);
        AddChild(calendar);
    }
    AddPicture(this, 0, Box(466, 140, 292, 189), SettingPicture(u"calendar_lcd_bg.bmp", 1));
    // The date and time fields start empty; the first timer tick fills them through ShowTime.
    AddText(this, SYS_CLOCK_DATE, Box(480, 158, 264, 58), kSystemTextFlags, FONT_CLOCKDATE, u"");
    AddText(this, SYS_CLOCK_AM, Box(487, 246, 264, 58), IXF_VCENTER, FONT_CLOCKNOON, u"");
    AddText(this, SYS_CLOCK_PM, Box(487, 281, 264, 58), IXF_VCENTER, FONT_CLOCKNOON, u"");
    AddText(this, SYS_CLOCK_TIME, Box(543, 239, 210, 80), kSystemTextFlags, FONT_CLOCKTIME, u"");
    AddStateButton(this, SYS_CLOCK_TODAY, Box(492, 385, 235, 64), SettingPicture(u"calendar_today_all.bmp", 2),
                   IXF_HITCLIENT);
    return result;
}

int CClockView::ShowTime(const SYSTEMTIME& now)
{
    char date[32];
    // The date is written as "YYYY-MM-DD" with a trailing space, then the weekday name is
    // appended.
    std::snprintf(date, sizeof(date), "%04d-%02d-%02d ", now.wYear, now.wMonth, now.wDay);
    IxString dateText = Widen(date);
    // wDayOfWeek counts from 0 for Sunday, and the modulo keeps the index inside the seven names.
    const WCHAR* weekday = kWeekDayNames[now.wDayOfWeek % 7];
    dateText.Append(weekday, lstrlenW(weekday));
    SetTextField(this, SYS_CLOCK_DATE, dateText.Text());
    const BOOL afternoon = now.wHour >= 12;
    // Converts to a 12-hour clock: hour 0 shows 12 AM, 12 shows 12 PM and 13 shows 1 PM.
    int hour = now.wHour % 12;
    if (hour == 0)
        hour = 12;
    char time[16];
    std::snprintf(time, sizeof(time), "%02d:%02d", hour, now.wMinute);
    // Only one of the AM and PM fields carries text at a time.
    SetTextField(this, SYS_CLOCK_AM, afternoon ? u"" : u"AM");
    SetTextField(this, SYS_CLOCK_PM, afternoon ? u"PM" : u"");
    SetTextField(this, SYS_CLOCK_TIME, Widen(time).Text());
    // Returns the wait until the next minute, ignoring milliseconds: at 42 seconds it is 18 * 1000
    // = 18000 ms.
    return (60 - now.wSecond) * 1000;
}

LRESULT CClockView::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED) {
        // The first tick comes after 100 ms, so the time appears soon after attach instead of a
        // minute later.
        SetElementTimer(this, kTimer, kFirstTickMs);
    } else if (code == IXEV_DETACHED) {
        KillElementTimer(this, kTimer);
    } else if (code == IXEV_TIMER && static_cast<UINT_PTR>(param) == kTimer) {
        // The timer is killed and set again with each new wait, since every wait differs.
        // Returning 1 keeps this timer from the base view.
        KillElementTimer(this, kTimer);
        SYSTEMTIME now{};
        GetLocalTime(&now);
        SetElementTimer(this, kTimer, ShowTime(now));
        return 1;
    }
    return IxView::OnEvent(code, param);
}
