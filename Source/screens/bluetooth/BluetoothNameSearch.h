// The name search (page 12250 of the phonebook frame): the search page of
// BluetoothSearchView.h over the contacts' names, typed on one of three
// keyboard pages: the Korean one (consonants, double consonants and vowels,
// composed into syllables by the soft keyboard's Hangul input), shown
// first, and the upper- and lower-case Latin ones. The Korean/Latin key
// switches between the Korean page and the Latin page of the current case;
// the case key of the Latin pages turns the case.
//
// User-interface thread only.
#pragma once

#include "Source/screens/bluetooth/BluetoothSearchView.h"

class IxView;

class CBluetoothNameSearch : public CBluetoothSearchView {
public:
    explicit CBluetoothNameSearch(CBluetoothModel* model);

    int OnCreate(const IxElementParams* params) override;

    // The character a key types (0 for another id).
    static WCHAR KeyCharacter(int id);
    // The Korean/Latin key and the case key.
    void SwitchLanguage();
    void SwitchCase();
    // 0 lower case, 1 upper case.
    int GetCase() const { return m_nCase; }

protected:
    BOOL OnPageButton(int code) override;

private:
    IxView* AddKeyboardPage(int id, BOOL shown);
    void AddKoreanKeys(IxView* page);
    void AddLatinKeys(IxView* page, int firstId, char first);
    void ShowKeyboard(int id);

    int m_nCase = 0;
};
