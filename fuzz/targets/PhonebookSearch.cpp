// The phonebook search under any search text and any contacts. The input is
// UTF-16LE text in lines (unit 0x000A ends a line; an odd last byte is
// dropped): the first line is the search text, each further line a contact
// whose name is the line and whose mobile number is the line read
// backwards. For both kinds of search the results are checked against an
// independent count: every pair of a text and a place below ten where the
// whole search text matches, ordered by place and then phonebook order; a
// character that is no compatibility consonant matches only itself.
#include "Source/devices/DataNode.h"
#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/screens/bluetooth/BtPhonebookSearch.h"
#include "fuzz/FuzzTarget.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

using devices::BtNode;

constexpr char16_t kLineEnd = 0x000A;
constexpr char16_t kConsonantFirst = 0x3131;
constexpr char16_t kConsonantLast = 0x314E;
constexpr std::size_t kMaxContacts = 64;

std::vector<std::u16string> Lines(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::u16string> lines(1);
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == kLineEnd)
            lines.emplace_back();
        else
            lines.back().push_back(unit);
    }
    return lines;
}

// Every (place, order, node) where the query matches, in result order.
std::vector<CDataNode*> Expected(const std::vector<CDataNode*>& texts, std::u16string_view query)
{
    std::vector<std::tuple<std::size_t, std::size_t, CDataNode*>> found;
    for (std::size_t order = 0; order < texts.size(); ++order) {
        const std::u16string_view text(texts[order]->GetName().Text());
        for (std::size_t place = 0; place < kBtSearchPositions && !query.empty(); ++place) {
            if (BtSearchMatchesAt(text, query, place))
                found.emplace_back(place, order, texts[order]);
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<CDataNode*> out;
    for (const auto& entry : found)
        out.push_back(std::get<2>(entry));
    return out;
}

} // namespace

WREN_FUZZ_TARGET(PhonebookSearch)
{
    const std::vector<std::u16string> lines = Lines(data, size);
    const std::u16string& query = lines.front();
    CDataNode phonebook(static_cast<int>(BtNode::Phonebook), u"BTPhonebook");
    std::vector<CDataNode*> names, numbers;
    for (std::size_t i = 1; i < lines.size() && names.size() < kMaxContacts; ++i) {
        // The node texts stop at a NUL, as the bridge's strings do.
        const std::u16string name(lines[i].c_str());
        auto* contact = new CDataNode(static_cast<int>(BtNode::Contact), name.c_str(), 0xFFFF);
        phonebook.AddChild(contact);
        const std::u16string reversed(name.rbegin(), name.rend());
        auto* number = new CDataNode(static_cast<int>(BtNode::Mobile), reversed.c_str(), 0xFFFF);
        contact->AddChild(number);
        names.push_back(contact);
        numbers.push_back(number);
    }
    const std::u16string_view text(query.c_str());
    std::vector<CDataNode*> results;
    BtSearchPhonebook(&phonebook, text, BtSearchKind::Names, &results);
    FUZZ_CHECK(results == Expected(names, text));
    BtSearchPhonebook(&phonebook, text, BtSearchKind::Numbers, &results);
    FUZZ_CHECK(results == Expected(numbers, text));
    for (char16_t typed : text) {
        for (const std::u16string& line : lines) {
            for (char16_t written : line) {
                if (typed < kConsonantFirst || typed > kConsonantLast)
                    FUZZ_CHECK(BtSearchCharMatches(typed, written) == (typed == written));
            }
        }
    }
    return 0;
}
