/*
 * Holds the province and city area tables and builds the region tree from them: the provinces
 * under a root, each taking the next g_ProvinceCityCounts entries of the city area table as
 * children. The tree keeps one shown node, and the rows are that node and its siblings, headed by
 * ".." when they are city areas. Choose moves the shown node up to a province or down to a
 * province's first city area, and answers a city area's code. Example: region 5 falls in the third
 * province (city areas 5, 6, 7), so the rows are ".." and those three, and CurrentRow(5) is 1.
 */
#include "Source/screens/broadcast/RegionTables.h"

const CRegionRecord ProvinceTable[kProvinceCount] = {
    {-1, u"수도권"}, {-2, u"경남"}, {-3, u"경북"}, {-4, u"충남"}, {-5, u"충북"},
    {-6, u"전남"},   {-7, u"전북"}, {-8, u"강원"}, {-9, u"제주"},
};

const CRegionRecord CityAreaTable[kCityAreaCount] = {
    {0, u"서울 / 인천 / 경기"},
    {1, u"부산"},
    {2, u"울산"},
    {3, u"창원 / 마산"},
    {4, u"진주"},
    {5, u"대구"},
    {6, u"포항"},
    {7, u"안동"},
    {8, u"대전"},
    {9, u"공주"},
    {10, u"청주"},
    {11, u"충주"},
    {12, u"광주"},
    {13, u"여수"},
    {14, u"순천"},
    {15, u"목포"},
    {16, u"전주 / 익산"},
    {17, u"남원"},
    {18, u"군산"},
    {19, u"춘천"},
    {20, u"원주"},
    {21, u"강릉 / 속초"},
    {22, u"삼척 / 태백"},
    {23, u"제주"},
    {24, u"서귀포"},
};

// The counts add up to 25, kCityAreaCount, so each city area gets a province.
const int g_ProvinceCityCounts[kProvinceCount] = {1, 4, 3, 2, 2, 4, 3, 4, 2};

namespace {

constexpr const WCHAR* kRootName = u"RegionRoot";
constexpr const WCHAR* kParentRow = u"..";

} // namespace

const CRegionRecord* FindCityArea(int code)
{
    // A city area's code is its index in the table, which this lookup relies on.
    return code >= 0 && code < kCityAreaCount ? &CityAreaTable[code] : nullptr;
}

CRegionTree::CRegionTree(int region)
{
    m_root.reset(new CRegionNode{CRegionNode::Root, -1, kRootName, nullptr, {}});
    // city runs on across provinces, so each province takes the next run of the table.
    int city = 0;
    for (int p = 0; p < kProvinceCount; ++p) {
        auto province = std::make_unique<CRegionNode>(
            CRegionNode{CRegionNode::Province, ProvinceTable[p].code, ProvinceTable[p].name, m_root.get(), {}});
        for (int k = 0; k < g_ProvinceCityCounts[p] && city < kCityAreaCount; ++k, ++city) {
            const CRegionRecord& area = CityAreaTable[city];
            auto node = std::make_unique<CRegionNode>(
                CRegionNode{CRegionNode::CityArea, area.code, area.name, province.get(), {}});
            // Only a city area can become the shown node; a region matching none leaves m_pShown
            // null and every row query empty.
            if (area.code == region)
                m_pShown = node.get();
            province->children.push_back(std::move(node));
        }
        m_root->children.push_back(std::move(province));
    }
}

const std::vector<std::unique_ptr<CRegionNode>>* CRegionTree::Siblings() const
{
    // The root is never made the shown node, so a shown province or city area always has a parent
    // to list.
    return m_pShown && m_pShown->parent ? &m_pShown->parent->children : nullptr;
}

int CRegionTree::RowCount() const
{
    const auto* siblings = Siblings();
    return siblings ? static_cast<int>(siblings->size()) + (HasParentRow() ? 1 : 0) : 0;
}

const CRegionNode* CRegionTree::NodeOf(int row) const
{
    const auto* siblings = Siblings();
    if (!siblings)
        return nullptr;
    // With ".." at row 0 the nodes start at row 1.
    const int index = row - (HasParentRow() ? 1 : 0);
    return index >= 0 && index < static_cast<int>(siblings->size()) ? (*siblings)[static_cast<std::size_t>(index)].get()
                                                                    : nullptr;
}

const WCHAR* CRegionTree::RowText(int row) const
{
    if (row == 0 && HasParentRow())
        return kParentRow;
    const CRegionNode* node = NodeOf(row);
    return node ? node->name : nullptr;
}

int CRegionTree::CurrentRow(int region) const
{
    for (int row = 0; row < RowCount(); ++row) {
        const CRegionNode* node = NodeOf(row);
        // The province "수도권" shares -1 with an unset region: only city
        // areas match.
        if (node && node->kind == CRegionNode::CityArea && node->code == region)
            return row;
    }
    return 0;
}

int CRegionTree::Choose(int row)
{
    if (row == 0 && HasParentRow()) {
        // From a city area the parent is a province, whose rows are the provinces themselves,
        // without a ".." row.
        m_pShown = m_pShown->parent;
        return -1;
    }
    const CRegionNode* node = NodeOf(row);
    if (!node)
        return -1;
    if (node->kind == CRegionNode::Province) {
        if (!node->children.empty())
            m_pShown = node->children.front().get();
        return -1;
    }
    return node->code;
}
