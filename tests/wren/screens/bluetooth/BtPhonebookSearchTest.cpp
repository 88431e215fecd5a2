// The phonebook search over a small phonebook and a generated one of 5,000
// contacts: which characters match (Hangul initials included), the result
// lists of number and name searches in their order (by the position of the
// match, then phonebook order, a text listed once per position), the limit
// of the first ten positions, empty input and no match.
#include "Source/screens/bluetooth/BtPhonebookSearch.h"

#include "Source/devices/DataNode.h"
#include "Source/devices/bluetooth/BtDataTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using devices::BtNode;
using Texts = std::vector<std::u16string>;

CDataNode* Add(CDataNode* parent, BtNode kind, const std::u16string& text)
{
    // The data word is left 0: the search reads the texts' own lengths.
    auto* node = new CDataNode(static_cast<int>(kind), text.c_str());
    parent->AddChild(node);
    return node;
}

class BtPhonebookSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Contact(u"김철수", {u"010-1234-5678", u"02-555-0100", u""});
        Contact(u"이영희", {u"0101234", u"", u"031-123-1234"});
        Contact(u"Anna Kim", {u"1234", u"", u""});
        Contact(u"박김치", {u"", u"0000000000777", u"01234567891234"});
        Contact(u"anna", {u"", u"", u""});
    }
    void Contact(const std::u16string& name, std::initializer_list<std::u16string> numbers)
    {
        CDataNode* contact = Add(&phonebook, BtNode::Contact, name);
        BtNode kinds[] = {BtNode::Mobile, BtNode::Home, BtNode::Work};
        int i = 0;
        for (const auto& number : numbers)
            Add(contact, kinds[i++], number);
    }
    Texts Find(const std::u16string& query, BtSearchKind kind)
    {
        std::vector<CDataNode*> found{&phonebook}; // emptied by the search
        BtSearchPhonebook(&phonebook, query, kind, &found);
        Texts out;
        for (CDataNode* node : found)
            out.emplace_back(node->GetName().Text());
        return out;
    }

    CDataNode phonebook{static_cast<int>(BtNode::Phonebook), u"BTPhonebook"};
};

TEST(BtSearchCharTest, ATypedCharacterMatchesItselfOrAsAnInitialConsonant)
{
    const struct {
        char16_t typed;
        char16_t written;
        bool matches;
    } cases[] = {
        {u'1', u'1', true},    {u'1', u'2', false},   {u'a', u'a', true},        {u'a', u'A', false},
        {u'김', u'김', true},  {u'기', u'김', false}, {u'ㄱ', u'김', true},      {u'ㄱ', u'가', true},
        {u'ㄱ', u'깅', true},  {u'ㄱ', u'까', false}, {u'ㄲ', u'까', true},      {u'ㅎ', u'힣', true},
        {u'ㅊ', u'철', true},  {u'ㅊ', u'김', false}, {u'ㄱ', u'ㄱ', true},      {u'ㅏ', u'가', false},
        {u'ㄳ', u'갃', false}, {u'ㅇ', u'A', false},  {u'ㄱ', u'\u1100', false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.matches, BtSearchCharMatches(c.typed, c.written)) << int(c.typed) << " " << int(c.written);
}

TEST(BtSearchCharTest, AMatchMustFitInTheText)
{
    EXPECT_TRUE(BtSearchMatchesAt(u"12345", u"345", 2));
    EXPECT_FALSE(BtSearchMatchesAt(u"12345", u"3456", 2));
    EXPECT_FALSE(BtSearchMatchesAt(u"12", u"2", 5));
    EXPECT_TRUE(BtSearchMatchesAt(u"12", u"", 2));
}

TEST_F(BtPhonebookSearchTest, NumberSearchesListByPositionThenPhonebookOrder)
{
    const struct {
        std::u16string query;
        Texts found;
    } cases[] = {
        // Starting matches first; "01234567891234" holds "1234" at 1 and at
        // 10, past the limit.
        {u"1234", {u"1234", u"01234567891234", u"0101234", u"010-1234-5678", u"031-123-1234"}},
        {u"010", {u"010-1234-5678", u"0101234", u"02-555-0100"}},
        {u"555", {u"02-555-0100"}},
        // Each number holds "-" twice: listed once per place.
        {u"-", {u"02-555-0100", u"010-1234-5678", u"031-123-1234", u"02-555-0100", u"031-123-1234", u"010-1234-5678"}},
        {u"9999", {}},
        {u"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.found, Find(c.query, BtSearchKind::Numbers)) << std::string(c.query.begin(), c.query.end());
}

TEST_F(BtPhonebookSearchTest, AMatchFromTheEleventhCharacterOnIsNotFound)
{
    // "0000000000777" holds "777" at 10 only, "0777" at 9.
    EXPECT_TRUE(Find(u"777", BtSearchKind::Numbers).empty());
    EXPECT_EQ((Texts{u"0000000000777"}), Find(u"0777", BtSearchKind::Numbers));
}

TEST_F(BtPhonebookSearchTest, NameSearchesMatchSyllablesInitialsAndLatinByCase)
{
    const struct {
        std::u16string query;
        Texts found;
    } cases[] = {
        {u"김", {u"김철수", u"박김치"}},
        {u"ㄱ", {u"김철수", u"박김치"}},
        {u"ㄱㅊ", {u"김철수", u"박김치"}},
        {u"김ㅊ", {u"김철수", u"박김치"}},
        {u"ㅇㅇㅎ", {u"이영희"}},
        {u"철수", {u"김철수"}},
        {u"Kim", {u"Anna Kim"}},
        {u"anna", {u"anna"}},
        {u"n", {u"Anna Kim", u"anna", u"Anna Kim", u"anna"}},
        {u"김철수 ", {}},
        {u"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.found, Find(c.query, BtSearchKind::Names)) << c.found.size();
}

TEST_F(BtPhonebookSearchTest, NoPhonebookFindsNothing)
{
    std::vector<CDataNode*> found{&phonebook};
    BtSearchPhonebook(nullptr, u"1", BtSearchKind::Numbers, &found);
    EXPECT_TRUE(found.empty());
    BtSearchPhonebook(&phonebook, u"1", BtSearchKind::Numbers, nullptr);
}

// 5,000 contacts: a name of two syllables (the initial and the vowel vary)
// and four digits, a mobile "010-<4 digits>-<4 digits>".
class BtLargePhonebookSearchTest : public ::testing::Test {
protected:
    static constexpr int kContacts = 5000;
    void SetUp() override
    {
        for (int i = 0; i < kContacts; ++i) {
            CDataNode* contact = Add(&phonebook, BtNode::Contact, Name(i));
            Add(contact, BtNode::Mobile, u"010-" + Digits(i) + u"-" + Digits(kContacts - 1 - i));
            Add(contact, BtNode::Home, u"");
            Add(contact, BtNode::Work, u"");
        }
    }
    static std::u16string Digits(int n)
    {
        std::u16string out(4, u'0');
        for (int k = 3; k >= 0; --k, n /= 10)
            out[k] = static_cast<char16_t>(u'0' + n % 10);
        return out;
    }
    static std::u16string Name(int i)
    {
        std::u16string name(1, static_cast<char16_t>(u'가' + (i % 19) * 588));
        name += static_cast<char16_t>(u'나' + (i % 7) * 28);
        return name + u" " + Digits(i);
    }
    Texts Find(const std::u16string& query, BtSearchKind kind)
    {
        std::vector<CDataNode*> found;
        BtSearchPhonebook(&phonebook, query, kind, &found);
        Texts out;
        for (CDataNode* node : found)
            out.emplace_back(node->GetName().Text());
        return out;
    }

    CDataNode phonebook{static_cast<int>(BtNode::Phonebook), u"BTPhonebook"};
};

TEST_F(BtLargePhonebookSearchTest, ExactNumberResultsOverFiveThousandContacts)
{
    // "1234" is contact 1234's first block (at 4) and contact 3765's second
    // (at 9, within the limit).
    EXPECT_EQ((Texts{u"010-1234-3765", u"010-3765-1234"}), Find(u"1234", BtSearchKind::Numbers));
    // Every mobile begins with "010-"; those of 10, 1010, ... 4010 hold it
    // again at 5, and come after all the others.
    const Texts all = Find(u"010-", BtSearchKind::Numbers);
    ASSERT_EQ(std::size_t(kContacts + 5), all.size());
    EXPECT_EQ(u"010-0000-4999", all.front());
    EXPECT_EQ(u"010-4999-0000", all[kContacts - 1]);
    EXPECT_EQ((Texts{u"010-0010-4989", u"010-1010-3989", u"010-2010-2989", u"010-3010-1989", u"010-4010-0989"}),
              Texts(all.begin() + kContacts, all.end()));
    EXPECT_TRUE(Find(u"-00000", BtSearchKind::Numbers).empty());
}

TEST_F(BtLargePhonebookSearchTest, ExactNameResultsOverFiveThousandContacts)
{
    // Contact 20: the initial ㄲ (20 % 19 = 1), then ㄴ.
    EXPECT_EQ((Texts{Name(20)}), Find(u"ㄲㄴ 0020", BtSearchKind::Names));
    // "499" begins the digits of 4990 ... 4999 (at 3) and ends those of
    // 0499 ... 4499 (at 4).
    Texts expected;
    for (int i = 4990; i <= 4999; ++i)
        expected.push_back(Name(i));
    for (int i = 499; i < kContacts; i += 1000)
        expected.push_back(Name(i));
    EXPECT_EQ(expected, Find(u"499", BtSearchKind::Names));
    EXPECT_TRUE(Find(u"ㅎㅎ", BtSearchKind::Names).empty());
}

} // namespace
