// The listener's areas the FM and AM radio names stations by: 9 provinces
// and 25 city areas (a city area's code is its index; the city areas of a
// province follow each other in province order), and the region tree the
// region list walks: the provinces under a root, each with its city areas.
// A radio model's region is a city area code, or -1 when none is set.
#pragma once

#include "platform/base/Types.h"

#include <memory>
#include <vector>

struct CRegionRecord {
    int code;
    const WCHAR* name;
};

inline constexpr int kProvinceCount = 9;
inline constexpr int kCityAreaCount = 25;

extern const CRegionRecord ProvinceTable[kProvinceCount];
extern const CRegionRecord CityAreaTable[kCityAreaCount];
// The number of city areas of each province, in province order.
extern const int g_ProvinceCityCounts[kProvinceCount];

// The city area of a code; null outside 0 ... 24.
const CRegionRecord* FindCityArea(int code);

// One node of the region tree.
struct CRegionNode {
    enum Kind : int { Root = 1, Province = 2, CityArea = 3 };
    Kind kind;
    int code;
    const WCHAR* name;
    CRegionNode* parent = nullptr;
    std::vector<std::unique_ptr<CRegionNode>> children;
};

// The tree and the rows of the node shown: the shown node and its siblings,
// under a ".." row when the shown node is a city area.
class CRegionTree {
public:
    // Builds the tree; the city area of the region (when there is one) is
    // the node shown, else the list is empty.
    explicit CRegionTree(int region);

    int RowCount() const;
    // ".." or the node's name; null outside the rows.
    const WCHAR* RowText(int row) const;
    // The row of the region (0 when none of the rows is it).
    int CurrentRow(int region) const;
    // The node of a row; null for the ".." row and outside the rows.
    const CRegionNode* NodeOf(int row) const;
    BOOL HasParentRow() const { return m_pShown && m_pShown->kind == CRegionNode::CityArea; }
    // A row chosen: ".." shows the provinces, a province its city areas.
    // Answers the city area's code when one was chosen, else -1.
    int Choose(int row);

private:
    const std::vector<std::unique_ptr<CRegionNode>>* Siblings() const;

    std::unique_ptr<CRegionNode> m_root;
    const CRegionNode* m_pShown = nullptr;
};
