// The calendar of the clock page: leap years, month lengths and the first
// weekday against known dates; the six weeks of a leap February and of a
// month that starts on Sunday; paging by month within its bounds; the way
// back to today; only the arrows take a touch; and exact screenshots of
// the clock page on both months.
#include "Source/screens/settings/CalendarView.h"

#include "Source/screens/settings/SystemPages.h"
#include "Source/screens/settings/SystemSettingSheet.h"
#include "platform/base/Clock.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <gtest/gtest.h>

namespace {

using Day = CCalendarView::Day;

TEST(CalendarArithmetic, LeapYearsMonthLengthsAndFirstWeekdays)
{
    struct Case {
        int year;
        int month;
        BOOL leap;
        int days;
        int firstWeekday; // 0 Sunday
    };
    const Case cases[] = {
        {2000, 2, TRUE, 29, 2},   {2100, 2, FALSE, 28, 1}, {2024, 2, TRUE, 29, 4},  {2023, 2, FALSE, 28, 3},
        {2024, 9, TRUE, 30, 0},   {2000, 1, TRUE, 31, 6},  {2031, 1, FALSE, 31, 3}, {2026, 12, FALSE, 31, 2},
        {2026, 11, FALSE, 30, 0}, {2019, 4, FALSE, 30, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalendarIsLeapYear(c.year), c.leap) << c.year;
        EXPECT_EQ(CalendarDaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
        EXPECT_EQ(CalendarFirstWeekday(c.year, c.month), c.firstWeekday) << c.year << "-" << c.month;
    }
}

class CalendarViewTest : public settingstest::SettingsFixture {
protected:
    CalendarViewTest() : SettingsFixture(settingstest::kSystemFolders) {}

    CCalendarView* OpenCalendar()
    {
        sheet = Show<CSystemSettingSheet>(FID_SET_SYSTEM);
        Act(SYS_MENU_CLOCK);
        IxElement* page = sheet ? sheet->Page(SYS_PAGE_CLOCK) : nullptr;
        auto* view = page ? dynamic_cast<CCalendarView*>(static_cast<IxView*>(page)->FindChildDeep(SYS_CLOCK_CALENDAR))
                          : nullptr;
        EXPECT_NE(view, nullptr);
        return view;
    }
    // Fixed texts for the clock's date and time, so the picture does not
    // follow the real clock.
    void FixClock(int year, int month, int day, int weekday)
    {
        auto* clockPage = dynamic_cast<CClockView*>(sheet->Page(SYS_PAGE_CLOCK));
        ASSERT_NE(clockPage, nullptr);
        SYSTEMTIME at{};
        at.wYear = static_cast<WORD>(year);
        at.wMonth = static_cast<WORD>(month);
        at.wDay = static_cast<WORD>(day);
        at.wDayOfWeek = static_cast<WORD>(weekday);
        at.wHour = 14;
        at.wMinute = 7;
        clockPage->ShowTime(at);
    }
    CSystemSettingSheet* sheet = nullptr;
};

TEST_F(CalendarViewTest, ALeapFebruaryShowsTwentyNineDaysBetweenTheNeighbours)
{
    CCalendarView* view = OpenCalendar();
    ASSERT_NE(view, nullptr);
    view->ShowMonth(2024, 2);
    // Thursday the first: the last four days of January come first.
    for (int cell = 0; cell < 4; ++cell) {
        EXPECT_EQ(view->CellDay(cell), 28 + cell);
        EXPECT_EQ(view->CellKind(cell), Day::Dimmed);
    }
    EXPECT_EQ(view->CellDay(4), 1);
    EXPECT_EQ(view->CellDay(32), 29);
    EXPECT_EQ(view->CellKind(32), Day::Shown);
    EXPECT_EQ(view->CellDay(33), 1);
    EXPECT_EQ(view->CellKind(33), Day::Dimmed);
    EXPECT_EQ(view->CellDay(41), 9);
    FixClock(2024, 2, 29, 4);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(CalendarViewTest, AMonthStartingOnSundayHasNoDaysBeforeIt)
{
    CCalendarView* view = OpenCalendar();
    ASSERT_NE(view, nullptr);
    view->ShowMonth(2024, 9);
    EXPECT_EQ(view->CellDay(0), 1);
    EXPECT_EQ(view->CellKind(0), Day::Shown);
    EXPECT_EQ(view->CellDay(29), 30);
    // Twelve days of October close the six weeks.
    for (int cell = 30; cell < CCalendarView::kCells; ++cell) {
        EXPECT_EQ(view->CellDay(cell), cell - 29);
        EXPECT_EQ(view->CellKind(cell), Day::Dimmed);
    }
    FixClock(2024, 9, 1, 0);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(CalendarViewTest, PagingStopsAtDecember2000AndJanuary2031)
{
    CCalendarView* view = OpenCalendar();
    ASSERT_NE(view, nullptr);
    view->ShowMonth(2001, 1);
    Act(CCalendarView::ID_PREVIOUS);
    EXPECT_EQ(view->GetYear(), 2000);
    EXPECT_EQ(view->GetMonth(), 12);
    Act(CCalendarView::ID_PREVIOUS);
    EXPECT_EQ(view->GetYear(), 2000);
    EXPECT_EQ(view->GetMonth(), 12);
    view->ShowMonth(2030, 12);
    Act(CCalendarView::ID_NEXT);
    EXPECT_EQ(view->GetYear(), 2031);
    EXPECT_EQ(view->GetMonth(), 1);
    Act(CCalendarView::ID_NEXT);
    EXPECT_EQ(view->GetYear(), 2031);
    EXPECT_EQ(view->GetMonth(), 1);
}

TEST_F(CalendarViewTest, TodayReturnsToTheCurrentMonthAndMarksTheDay)
{
    CCalendarView* view = OpenCalendar();
    ASSERT_NE(view, nullptr);
    view->ShowMonth(2005, 7);
    Act(SYS_CLOCK_TODAY);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_EQ(view->GetYear(), now.wYear);
    EXPECT_EQ(view->GetMonth(), now.wMonth);
    const int cell = CalendarFirstWeekday(now.wYear, now.wMonth) + now.wDay - 1;
    EXPECT_EQ(view->CellKind(cell), Day::Today);
}

TEST_F(CalendarViewTest, OnlyTheArrowsTakeATouch)
{
    CCalendarView* view = OpenCalendar();
    ASSERT_NE(view, nullptr);
    struct Case {
        POINT at; // inside the view
        int id;   // 0: nothing
    };
    for (const Case c : {Case{{30, 10}, 0}, Case{{150, 260}, 0}, Case{{340, 265}, CCalendarView::ID_NEXT},
                         Case{{40, 265}, CCalendarView::ID_PREVIOUS}, Case{{390, 340}, 0}}) {
        IxElement* target = view->FindTarget(IXIN_DOWN, c.at);
        EXPECT_EQ(target ? target->GetId() : 0, c.id) << c.at.x << "," << c.at.y;
    }
}

} // namespace
