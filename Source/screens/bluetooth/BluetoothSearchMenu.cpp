/*
 * Builds the search menu's children as the view is created: the title, the back button that queues
 * BTPB_SHOWMAIN, the background, and the two choice buttons whose ids name the name-search and
 * number-search pages.
 */
#include "Source/screens/bluetooth/BluetoothSearchMenu.h"

#include "Source/screens/bluetooth/BluetoothParts.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"

namespace {

constexpr WCHAR kBluetoothSearchMenuBack[] = u"\\NAND\\Wren\\Images\\Multi media\\back_all.bmp";
// The two choices side by side in the middle of the page.
constexpr RECT kNameButton = BtBox(130, 170, 250, 220);
constexpr RECT kNumberButton = BtBox(420, 170, 250, 220);

} // namespace

int CBluetoothSearchMenu::OnCreate(const IxElementParams* params)
{
    // The base view's creation result is kept and returned after the children are added.
    const int result = IxView::OnCreate(params);
    BtAddTitle(this, u"bt_search_title_bg.bmp");
    BtAddButton(this, BTPB_SHOWMAIN, BtBox(669, 11, 125, 54), kBluetoothSearchMenuBack);
    BtAddPicture(this, 0, BtBox(0, 75, 800, 405), u"btphone_search_subbg.bmp");
    BtAddButton(this, BTPB_SHOWNAMESEARCH, kNameButton, u"namesearch_btn_all.bmp");
    BtAddButton(this, BTPB_SHOWNUMBERSEARCH, kNumberButton, u"numbersearch_btn_all.bmp");
    return result;
}
