/*
 * Builds the page-button column. The constructor copies each entry and turns a null image into an
 * empty string. Creation stacks the entries from the top with fixed heights and adds a button only
 * for enabled ones. AddTo creates a bar in the fixed box and adds it to the page as a child.
 */
#include "Source/screens/bluetooth/BluetoothMenuBar.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Source/screens/bluetooth/BluetoothParts.h"

#include <new>

namespace {

constexpr WCHAR kBackground[] = u"\\NAND\\Wren\\Images\\Basic\\right_btn_basic_1.bmp";
constexpr int kFirstHeight = 66;
constexpr int kSixthHeight = 67;
constexpr int kOtherHeight = 68;
constexpr int kSixth = 5;
constexpr DWORD kButtonFlags = IXF_INVALIDATEALL | IXF_HITCLIENT;

} // namespace

CBluetoothMenuBar::CBluetoothMenuBar(std::span<const CBtMenuEntry> entries)
{
    for (const CBtMenuEntry& e : entries)
        m_entries.push_back(Entry{e.bEnabled, e.nId, e.pszImage ? e.pszImage : u""});
}

int CBluetoothMenuBar::EntryHeight(int index)
{
    // For example, five entries span 66+68+68+68+68 = 338 pixels, and a sixth of 67 brings the
    // total to 405, the bar's full height.
    if (index == 0)
        return kFirstHeight;
    return index == kSixth ? kSixthHeight : kOtherHeight;
}

int CBluetoothMenuBar::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    // An empty bar gets neither a background nor any buttons.
    if (m_entries.empty())
        return result;
    SetBackground(BtPicture(kBackground, 1));
    int top = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const int height = EntryHeight(static_cast<int>(i));
        if (m_entries[i].bEnabled)
            BtAddButton(this, m_entries[i].nId, BtBox(0, top, kWidth, height), m_entries[i].image.c_str(),
                        kButtonFlags);
        // Top advances for disabled entries too, which leaves their gap.
        top += height;
    }
    return result;
}

void CBluetoothMenuBar::AddTo(IxView* page, std::span<const CBtMenuEntry> entries)
{
    auto* bar = new (std::nothrow) CBluetoothMenuBar(entries);
    if (!bar)
        return;
    IxElementParams params{};
    params.Clear();
    params.Set(kBox.left, kBox.top, kBox.right - kBox.left, kBox.bottom - kBox.top, 0, 0);
    bar->Create(&params);
    page->AddChild(bar);
}
