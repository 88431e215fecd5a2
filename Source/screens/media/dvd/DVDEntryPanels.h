// The DVD video page's panels with a pad:
//
// - CDVDCursorPad: the five keys that move and select in a disc menu; the
//   remote's cursor and enter keys click them.
// - CDVDNumberPad: the ten digit keys and enter; the remote's digit and
//   enter keys click them.
// - CDVDCursorPanel: the cursor page (3307): back, the pad and the key that
//   moves the pad and its keys to the other side of the picture; the
//   pad's keys go to the deck as menu cursor commands.
// - CDVDTitleEntryPanel: the title and chapter entry (12701): two fields of
//   two digits (a field chosen, or just sent, starts anew with its next
//   digit), shown as "%02d   "; enter asks the deck for that title and
//   chapter.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/ListeningElement.h"
#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Source/screens/media/dvd/DVDParts.h"

class CDVDModel;

class CDVDCursorPad : public IxListening<IxView> {
public:
    static constexpr int kWidth = 227;
    static constexpr int kHeight = 227;
    CDVDCursorPad();
    int OnCreate(const IxElementParams* params) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
};

class CDVDNumberPad : public IxListening<IxView> {
public:
    static constexpr int kWidth = 554;
    static constexpr int kHeight = 120;
    // Which presses of the remote's digits it takes: short ones only, or
    // (a CD's track) also long ones of the digits 1 to 8.
    enum Digits : int { DIGITS_SHORT = 0, DIGITS_TRACK = 1 };
    explicit CDVDNumberPad(int digits = DIGITS_SHORT);
    int OnCreate(const IxElementParams* params) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

private:
    int m_nDigits;
};

class CDVDCursorPanel : public IxListening<IxView> {
public:
    explicit CDVDCursorPanel(CDVDModel* model);
    int OnCreate(const IxElementParams* params) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    BOOL IsMoved() const { return m_bMoved; }
    // Places back, the move key and the pad for the layout flag.
    void PlaceParts();

private:
    IxRef<CDVDModel> m_pModel;
    BOOL m_bMoved = FALSE;
};

class CDVDTitleEntryPanel : public IxListening<IxView> {
public:
    explicit CDVDTitleEntryPanel(CDVDModel* model);
    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    int GetTitle() const { return m_value[0]; }
    int GetChapter() const { return m_value[1]; }

private:
    void Digit(int digit);
    void Select(int field);
    // The chosen field's key is current and holds its touched look.
    void MarkField(BOOL repaint);
    void ShowField(int field);

    IxRef<CDVDModel> m_pModel;
    int m_value[2] = {};
    BOOL m_bFresh[2] = {TRUE, TRUE};
    int m_nField = 0; // 0 the title, 1 the chapter
};
