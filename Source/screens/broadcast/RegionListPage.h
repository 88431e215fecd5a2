// The region list: a layer (11620) above the channel page that walks the
// region tree (provinces, then the city areas of one) and hands the chosen
// city area's code to the tuner model, which names stations by it. Back
// (3403) closes it; the band buttons are the channel page's.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/screens/broadcast/BroadcastRowList.h"
#include "Source/screens/broadcast/RegionTables.h"
#include "platform/base/Types.h"

#include <memory>

class RadioModel;

class CRegionList : public CBroadcastRowList {
public:
    explicit CRegionList(RadioModel* model) : m_pModel(model) {}

    int RowCount() const override;
    void FillRow(CBroadcastRow* row, int index) override;
    void SelectRow(int index) override;
    // The tree of the model's region, its current row shown.
    void Build();

private:
    RadioModel* m_pModel;
    std::unique_ptr<CRegionTree> m_tree;
};

class CRegionListPage : public IxView {
public:
    CRegionListPage(BOOL fm, RadioModel* model);
    ~CRegionListPage() override;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    CRegionList* GetList() const { return m_pList; }

private:
    void ShowTitle();

    BOOL m_bFm;
    IxRef<RadioModel> m_pModel;
    CRegionList* m_pList = nullptr;
    IxListenScope m_listen; // the keys and the model, from attach to detach
};
