// The month calendar of the clock page: six weeks of one month, Sunday
// first, with the year and month under them and two arrows that page back
// and forward by month (December 2000 to January 2031). Today is marked in
// its own font, the days of the months before and after are dimmed. It
// shows dates only; the clock is not set here.
//
// Actions it hears while attached (kind 4096): the two arrows, and
// ACT_TODAY, which returns it to the month of the local time.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/base/ShellIds.h"
#include "platform/base/Types.h"

// The calendar's arithmetic.
BOOL CalendarIsLeapYear(int year);
// Days of a month (1 to 12) of a year.
int CalendarDaysInMonth(int year, int month);
// Weekday of the first of a month, 0 Sunday to 6 Saturday.
int CalendarFirstWeekday(int year, int month);

class CCalendarView : public IxView {
public:
    enum : int {
        ID_CELL_FIRST = 11505, // row r, column c: ID_CELL_FIRST + 7r + c
        ID_YEAR = -11423,
        ID_MONTH = -11422,
        ID_PREVIOUS = FID_EXT_TAIL,
        ID_NEXT = 11501,
        ACT_TODAY = 11424,
    };
    static constexpr int kCells = 42;
    static constexpr int kFirstYear = 2000; // no step back from a month of it
    static constexpr int kLastYear = 2031;  // no step forward from a month of it
    // Which font a cell shows its day in.
    enum class Day { Dimmed, Shown, Today };

    CCalendarView();
    ~CCalendarView() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM value) override;
    // Only the two arrows are touch targets.
    IxElement* FindTarget(int inputCode, POINT point) override;
    int OnCreate(const IxElementParams* params) override;

    int GetYear() const { return m_nYear; }
    int GetMonth() const { return m_nMonth; }
    // Shows a month (refused outside 1 to 12).
    void ShowMonth(int year, int month);
    // What a cell shows: its day and its kind.
    int CellDay(int cell) const { return m_days[cell]; }
    Day CellKind(int cell) const { return m_kinds[cell]; }

private:
    void TakeToday();
    void FillCells();

    int m_nYear = kFirstYear;
    int m_nMonth = 1;
    int m_days[kCells] = {};
    Day m_kinds[kCells] = {};
    IxListenScope m_listen; // the month buttons and today, from attach to detach
};
