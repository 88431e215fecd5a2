// What the settings sheets share: a frame view of full-screen pages built
// each time the sheet is shown (the first page active) and dropped when it
// is hidden, the setting model's reference, and a listener for the sheet's
// actions while it is attached. When the sheet goes the setting record is
// written (a sheet that keeps nothing in the record takes no setting model
// and writes nothing).
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/FrameView.h"
#include "Source/screens/settings/SettingLink.h"
#include "platform/base/Types.h"

#include <span>
#include <vector>

class IxView;

class CSettingSheet : public IxFrameView {
public:
    // Attach: listens, then SheetAttached; detach: stops listening, then
    // SheetDetached, and writes the setting record.
    LRESULT OnEvent(int code, LPARAM param) override;
    // At each show: takes the setting model and builds each page,
    // kPageWidth x kPageHeight with its id; shows the first.
    int OnCreate(const IxElementParams* params) override;

    int GetActivePageId() const;
    // The page of an id; null for another id.
    IxView* Page(int id) const;

protected:
    // pageIds: the pages in order (the array outlives the sheet); heard:
    // the action words listened to (a closing 0 is added); keepsRecord:
    // whether the sheet keeps values in the setting record.
    CSettingSheet(std::span<const int> pageIds, std::vector<DWORD> heard, BOOL keepsRecord = TRUE);

    // A new page (not created yet) for the id; null leaves it out.
    virtual IxView* NewPage(int id) = 0;
    virtual void SheetAttached() {}
    virtual void SheetDetached() {}
    CSettingModel* Model() const { return m_link.Model(); }
    // The setting record; null without the model.
    BYTE* Status() const { return m_link.Status(); }

private:
    std::span<const int> m_pageIds;
    CSettingLink m_link;
    BOOL m_bKeepsRecord;
};
