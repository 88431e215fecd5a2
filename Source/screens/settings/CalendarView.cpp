/*
 * Draws a six-week month grid with a year and month label and two arrows that move one month at a
 * time. OnCreate starts on the local month, builds the labels, the arrows and the 42 cells, then
 * fills them. FillCells derives every cell's day and font from m_nYear, m_nMonth and the local
 * date, so each change of month (ShowMonth, the arrows, ACT_TODAY) ends in it. The free functions
 * give the leap-year rule, the month lengths and the weekday of a month's first day.
 */
#include "Source/screens/settings/CalendarView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/screens/settings/SettingParts.h"
#include "Source/ui/PopupParts.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"

#include <string>

namespace {

using namespace settingfont;

constexpr int kCellX = 8;
constexpr int kCellStep = 53;
constexpr int kRowStep = 36;
constexpr int kCalendarCellWidth = 48;
constexpr int kCalendarCellHeight = 31;
constexpr int kWeekDays = 7;
constexpr int kMonths = 12;
constexpr DWORD kLabelFlags = IXF_HCENTER | IXF_VCENTER;
constexpr DWORD kCellFlags = IXF_HEND | IXF_VCENTER;

std::u16string CalendarNumber(int value, const char16_t* suffix)
{
    // std::to_string gives ASCII digits, which widen to char16_t unchanged; the suffix follows, so
    // 2024 and 년 give 2024년.
    const std::string text = std::to_string(value);
    std::u16string out(text.begin(), text.end());
    return out + suffix;
}

int FontOf(CCalendarView::Day kind)
{
    switch (kind) {
    case CCalendarView::Day::Today:
        return FONT_CALTODAY;
    case CCalendarView::Day::Shown:
        return FONT_CALDAY;
    case CCalendarView::Day::Dimmed:
        break;
    }
    return FONT_CALDIMMED;
}

} // namespace

BOOL CalendarIsLeapYear(int year)
{
    // Century years count only when divisible by 400: 2000 is leap and 1900 is not, while 2024 is
    // leap by the rule of four.
    if (year % 400 == 0)
        return TRUE;
    return year % 4 == 0 && year % 100 != 0;
}

int CalendarDaysInMonth(int year, int month)
{
    switch (month) {
    case 2:
        return CalendarIsLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return 31;
    }
}

int CalendarFirstWeekday(int year, int month)
{
    static constexpr int kOffsets[kMonths] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before. For February 2024, y = 2023, and 2023 + 505
    // - 20 + 5 + 3 + 1 = 2517; 2517 % 7 = 4, a Thursday.
    const int y = month < 3 ? year - 1 : year;
    return (y + y / 4 - y / 100 + y / 400 + kOffsets[month - 1] + 1) % kWeekDays;
}

CCalendarView::CCalendarView() : m_listen{{ID_PREVIOUS, AEV_DEFAULT}, {ID_NEXT, AEV_DEFAULT}, {ACT_TODAY, AEV_DEFAULT}}
{
}

CCalendarView::~CCalendarView() = default;

int CCalendarView::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    TakeToday();
    AddText(this, ID_YEAR, Box(100, 243, 100, 48), kLabelFlags, FONT_CALHEADER, u"");
    AddText(this, ID_MONTH, Box(200, 243, 90, 48), kLabelFlags, FONT_CALHEADER, u"");
    AddStateButton(this, ID_PREVIOUS, Box(0, 235, 89, 64), SettingPicture(u"calendar_re_mon_all.bmp", 2),
                   IXF_HITCLIENT);
    AddStateButton(this, ID_NEXT, Box(297, 235, 89, 64), SettingPicture(u"calendar_next_mon_all.bmp", 2),
                   IXF_HITCLIENT);
    // Cell n sits in row n / 7 and column n % 7, 53 apart across and 36 down. Cell 9 is in row 1,
    // column 2, at x 114, y 36.
    for (int cell = 0; cell < kCells; ++cell) {
        const int row = cell / kWeekDays;
        const int column = cell % kWeekDays;
        AddText(this, ID_CELL_FIRST + cell,
                Box(kCellX + kCellStep * column, kRowStep * row, kCalendarCellWidth, kCalendarCellHeight), kCellFlags,
                FONT_CALDAY, u"");
    }
    FillCells();
    return result;
}

LRESULT CCalendarView::OnEvent(int code, LPARAM param)
{
    m_listen.Follow(this, code);
    return IxView::OnEvent(code, param);
}

int CCalendarView::ActionIsInvoked(int code, int, LPARAM)
{
    switch (code) {
    case ACT_TODAY:
        TakeToday();
        FillCells();
        break;
    case ID_PREVIOUS:
        // Stepping back is refused from every month of 2000, so January 2001 goes to December 2000
        // and stops there. January wraps to December of the year before.
        if (m_nYear > kFirstYear)
            ShowMonth(m_nMonth == 1 ? m_nYear - 1 : m_nYear, m_nMonth == 1 ? kMonths : m_nMonth - 1);
        break;
    case ID_NEXT:
        // Stepping forward is refused from every month of 2031; December 2030 still reaches
        // January 2031. December wraps to January of the next year.
        if (m_nYear < kLastYear)
            ShowMonth(m_nMonth == kMonths ? m_nYear + 1 : m_nYear, m_nMonth == kMonths ? 1 : m_nMonth + 1);
        break;
    default:
        break;
    }
    // Every action counts as handled, known or not.
    return 1;
}

IxElement* CCalendarView::FindTarget(int inputCode, POINT point)
{
    IxElement* target = IxView::FindTarget(inputCode, point);
    // The view itself and every element but the two arrows give no target, so the cells and the
    // labels take no touch.
    if (!target || target == this)
        return nullptr;
    const int id = target->GetId();
    return id == ID_PREVIOUS || id == ID_NEXT ? target : nullptr;
}

void CCalendarView::ShowMonth(int year, int month)
{
    // Only the month is checked; the year is taken as given.
    if (month < 1 || month > kMonths)
        return;
    m_nYear = year;
    m_nMonth = month;
    FillCells();
}

void CCalendarView::TakeToday()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    m_nYear = now.wYear;
    m_nMonth = now.wMonth;
}

void CCalendarView::FillCells()
{
    SYSTEMTIME today{};
    GetLocalTime(&today);
    // January's previous month is December, which always has 31 days.
    const int previousDays = m_nMonth == 1 ? 31 : CalendarDaysInMonth(m_nYear, m_nMonth - 1);
    const int first = CalendarFirstWeekday(m_nYear, m_nMonth);
    const int days = CalendarDaysInMonth(m_nYear, m_nMonth);
    const BOOL thisMonth = today.wYear == m_nYear && today.wMonth == m_nMonth;
    SetTextField(this, ID_YEAR, CalendarNumber(m_nYear, u"년").c_str());
    SetTextField(this, ID_MONTH, CalendarNumber(m_nMonth, u"월").c_str());
    for (int cell = 0; cell < kCells; ++cell) {
        // Trace for February 2024, where first = 4, days = 29 and previousDays = 31. Cells 0 to 3
        // show 28 to 31 dimmed, cells 4 to 32 show 1 to 29, and cells 33 to 41 show 1 to 9 dimmed.
        if (cell < first) {
            m_days[cell] = previousDays - first + 1 + cell;
            m_kinds[cell] = Day::Dimmed;
        } else if (cell < first + days) {
            m_days[cell] = cell - first + 1;
            // Today is read afresh here, so a cell is marked only when the shown year and month
            // are the local ones.
            m_kinds[cell] = thisMonth && today.wDay == m_days[cell] ? Day::Today : Day::Shown;
            if (m_kinds[cell] == Day::Today)
                NKDbgPrintfW(u"SetFontTo(_fidCalendarFull_day+i) : %d\r\n", cell);
        } else {
            m_days[cell] = cell - first - days + 1;
            m_kinds[cell] = Day::Dimmed;
        }
        SetChildProperty(this, ID_CELL_FIRST + cell, IXP_FONT, PopupFont(FontOf(m_kinds[cell])));
        SetTextField(this, ID_CELL_FIRST + cell, CalendarNumber(m_days[cell], u"").c_str());
    }
}
