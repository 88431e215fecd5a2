// The column of page buttons at the right edge of every Bluetooth page
// (661, 75, 139 x 405): one two-frame button per enabled entry, stacked from
// the top; a disabled entry leaves an empty gap of its height, so the
// buttons below keep their places. The buttons report their clicks under
// their ids; the pages and the page sheet act on them.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "platform/base/Types.h"

#include <span>
#include <string>
#include <vector>

struct CBtMenuEntry {
    BOOL bEnabled;
    int nId;
    const WCHAR* pszImage; // a name under the Bluetooth folder or a whole path
};

class CBluetoothMenuBar : public IxView {
public:
    static constexpr RECT kBox{661, 75, 661 + 139, 75 + 405};
    static constexpr int kWidth = 139;

    // The entries are copied.
    explicit CBluetoothMenuBar(std::span<const CBtMenuEntry> entries);

    int OnCreate(const IxElementParams* params) override;

    // The height of entry i: 66 for the first, 67 for the sixth, 68 else.
    static int EntryHeight(int index);
    // Adds a bar with the entries to the page.
    static void AddTo(IxView* page, std::span<const CBtMenuEntry> entries);

private:
    struct Entry {
        BOOL bEnabled;
        int nId;
        std::u16string image;
    };
    std::vector<Entry> m_entries;
};
