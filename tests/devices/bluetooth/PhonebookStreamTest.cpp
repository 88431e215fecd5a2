// The phonebook download's stream: cards of every kind of name and number
// line, frames inside the stream, the end lines, a stream cut anywhere, and
// a generated download of 5,000 contacts sorted as the unit keeps them.
#include "Source/devices/bluetooth/PhonebookStream.h"
#include "Source/devices/bluetooth/BtDataTree.h"

#include "platform/base/Text.h"
#include "tests/common/VCardStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace devices;

namespace {

// Keeps each parsed contact and the code of each frame found in the stream. With a tree, it also
// adds each contact there.
class Collect : public IxPhonebookSink {
public:
    explicit Collect(XxBluetoothTree* tree = nullptr) : m_tree(tree) {}
    void OnContact(const BtContact& contact) override
    {
        contacts.push_back(contact);
        if (m_tree)
            m_tree->AddContact(contact);
    }
    void OnFrame(const BtReplyRecord& record) override { frames.push_back(record.code); }
    std::vector<BtContact> contacts;
    std::vector<BYTE> frames;

private:
    XxBluetoothTree* m_tree;
};

// The bytes of a literal, embedded zeros included.
template <std::size_t N> std::vector<BYTE> Raw(const char (&text)[N])
{
    // N - 1 drops only the literal's terminator, so zero bytes such as a frame's 0x00 value
    // survive.
    return std::vector<BYTE>(text, text + N - 1);
}

// The expected fields for one card's lines. An empty string means the field stays empty.
struct CardCase {
    const char* lines;
    const char16_t* name;
    const char16_t* mobile;
    const char16_t* home;
    const char16_t* work;
};

TEST(BtCard, NameAndNumberLines)
{
    // Numbers keep only their digits. The first name line that yields a name wins, so an N or FN
    // line that leaves nothing gives way to the next. Quoted-printable bytes are decoded as UTF-8,
    // and a decoded NUL is dropped. Keys may be lower case and lines may end in a bare \n.
    const CardCase cases[] = {
        {"FN;CHARSET=UTF-8:Kim Minsu\r\nTEL;CELL:010-1234 5678\r\n", u"Kim Minsu", u"01012345678", u"", u""},
        {"N;CHARSET=UTF-8:Kim;Minsu;;;\r\nFN;CHARSET=UTF-8:Other\r\n", u"KimMinsu", u"", u"", u""},
        // A name is the rest of its line without the separators; a space or
        // hyphen between two of its characters is its own.
        {"N;CHARSET=UTF-8:홍;길동;;;\r\n", u"홍길동", u"", u"", u""},
        {"N;CHARSET=UTF-8:Hong;Gil-dong;;;\r\n", u"HongGil-dong", u"", u"", u""},
        {"N;CHARSET=UTF-8:a@b.c=d\te\r\n", u"abcde", u"", u"", u""},
        {"N;CHARSET=UTF-8: ;;; \r\nFN;CHARSET=UTF-8:Second\r\n", u"Second", u"", u"", u""}, // none yet
        {"FN:- Anna  Lee -\r\n", u"AnnaLee", u"", u"", u""}, // at an edge or beside another separator
        {"FN:Anna Lee-Park\r\n", u"Anna Lee-Park", u"", u"", u""},
        {"FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=ED=99=8D=EA=B8=B8=EB=8F=99\r\n", u"홍길동", u"", u"", u""},
        {"FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=ED=99=8D Jr=2E\r\n", u"홍Jr.", u"", u"", u""},
        {"FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=48=6F=6E=67=20=47=69=6C\r\n", u"Hong Gil", u"", u"", u""},
        {"FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=00\r\nN;CHARSET=UTF-8:B\r\n", u"B", u"", u"", u""}, // no NUL
        {"FN:Plain Name\r\nTEL;TYPE=HOME:(02) 555-0100\r\n", u"Plain Name", u"", u"025550100", u""},
        {"FN;CHARSET=UTF-8:A\r\nTEL;VOICE;CELL:1\r\nTEL;CELL;PREF:2\r\nTEL;WORK;VOICE:3\r\nTEL;HOME;VOICE:4\r\n", u"A",
         u"2", u"4", u"3"},
        {"fn;charset=utf-8:lower\nTEL;TYPE=WORK:9\n", u"lower", u"", u"", u"9"},
        {"TEL;CELL:0101112222\r\nEMAIL:a@b.c\r\n", u"", u"0101112222", u"", u""}, // no name
        {"FN;CHARSET=UTF-8:\r\n", u"", u"", u"", u""},                            // not longer than its prefix
    };
    for (const CardCase& c : cases) {
        BtContact contact;
        const std::string text = c.lines;
        // The return value says whether a name was found. The numbers are filled either way, as
        // the nameless case shows.
        const bool named = BtParseCard(reinterpret_cast<const BYTE*>(text.data()), text.size(), &contact);
        SCOPED_TRACE(c.lines);
        // A card is reported as named exactly when its expected name is not empty.
        EXPECT_EQ(*c.name != 0, named);
        EXPECT_EQ(std::u16string(c.name), contact.name);
        EXPECT_EQ(std::u16string(c.mobile), contact.mobile);
        EXPECT_EQ(std::u16string(c.home), contact.home);
        EXPECT_EQ(std::u16string(c.work), contact.work);
    }
}

TEST(BtPhonebookStream, FramesInsideAndTheEndLine)
{
    XxPhonebookStream stream;
    Collect sink;
    // Text before the first BEGIN:VCARD is skipped.
    stream.Append(Raw("junk line\r\nBEGIN:VCARD\r\nFN;CHARSET=UTF-8:One\r\n"));
    stream.Append(Raw("\xCD\x02\x90\x05\r\nTEL;CELL:1\r\nEND:VCARD\r\nBEGIN:VCARD\r\nTEL;CELL:2\r\nEND:VCARD\r\n"));
    stream.Append(Raw("\xCD\x01\xAC\r\n\xCD\x02\xC0\x03 more\r\nBEGIN:VCARD\r\nFN;CHARSET=UTF-8:Two\r\n"));
    // No end line yet, so Parse returns false and keeps the unfinished "Two" card.
    EXPECT_FALSE(stream.Parse(sink));
    ASSERT_EQ(1u, sink.contacts.size()); // the nameless card gave none; "Two" is not whole yet
    EXPECT_EQ(u"One", sink.contacts[0].name);
    EXPECT_EQ(u"1", sink.contacts[0].mobile);
    EXPECT_EQ((std::vector<BYTE>{0x90, 0xAC}), sink.frames); // 0xC0 runs on into its line
    // The 0xBB frame is the end line. The "Late" card after it is never parsed, and nothing is
    // held after the end.
    stream.Append(Raw("END:VCARD\r\n\xCD\x02\xBB\x00\r\nBEGIN:VCARD\r\nFN;CHARSET=UTF-8:Late\r\nEND:VCARD\r\n"));
    EXPECT_TRUE(stream.Parse(sink));
    ASSERT_EQ(2u, sink.contacts.size());
    EXPECT_EQ(u"Two", sink.contacts[1].name);
    EXPECT_EQ(0u, stream.Held());
}

TEST(BtPhonebookStream, FramesInAnUnfinishedCardGoOnOnce)
{
    XxPhonebookStream stream;
    Collect sink;
    stream.Append(Raw("BEGIN:VCARD\r\nFN:Cut\r\nTEL;CELL:0101\xCD\x02\xC0\x00\xCD\x02\x93\x00\xCD\x02\x90\x02"));
    // Parsing again without new bytes must not hand the same frames to the sink twice.
    EXPECT_FALSE(stream.Parse(sink));
    EXPECT_FALSE(stream.Parse(sink));
    stream.Append(Raw("\r\n"));
    EXPECT_FALSE(stream.Parse(sink));
    // Each of the three frames inside the unfinished card went on exactly once. The card itself is
    // still not whole, so no contact came.
    EXPECT_EQ((std::vector<BYTE>{0xC0, 0x93, 0x90}), sink.frames);
    EXPECT_TRUE(sink.contacts.empty());
}

TEST(BtPhonebookStream, EndFrameWithoutLineEnd)
{
    XxPhonebookStream stream;
    Collect sink;
    // The 0xBC frame is missing its value byte, so the end is not seen yet.
    stream.Append(Raw("BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n\xCD\x02\xBC"));
    EXPECT_FALSE(stream.Parse(sink));
    stream.Append(Raw("\x01"));
    // The value byte completes the frame. The download then ends without any line end after it.
    EXPECT_TRUE(stream.Parse(sink));
    EXPECT_EQ(1u, sink.contacts.size());
}

// The contacts sorted as the phonebook keeps them: by name ignoring case,
// equal names in download order.
std::vector<vcardgen::Card> Sorted(std::vector<vcardgen::Card> cards)
{
    std::stable_sort(cards.begin(), cards.end(), [](const vcardgen::Card& a, const vcardgen::Card& b) {
        return lstrcmpiW(a.name.c_str(), b.name.c_str()) < 0;
    });
    return cards;
}

void ExpectPhonebook(const XxBluetoothTree& tree, const std::vector<vcardgen::Card>& expected)
{
    // Each contact node holds three number nodes, in the order mobile, home and work. Empty
    // numbers are compared too.
    ASSERT_EQ(static_cast<int>(expected.size()), tree.Phonebook()->GetChildCount());
    const CDataNode* contact = tree.Phonebook()->FirstChild();
    for (const vcardgen::Card& card : expected) {
        ASSERT_EQ(card.name, std::u16string(contact->GetName().Text()));
        const CDataNode* number = contact->FirstChild();
        for (const std::string* digits : {&card.mobile, &card.home, &card.work}) {
            ASSERT_NE(nullptr, number);
            // The expected digits are widened one char at a time.
            EXPECT_EQ(std::u16string(digits->begin(), digits->end()), std::u16string(number->GetName().Text()));
            number = number->Next();
        }
        contact = contact->Next();
    }
}

TEST(BtPhonebookStream, FiveThousandContactsInPiecesSorted)
{
    vcardgen::Generator generator(57);
    std::vector<vcardgen::Card> cards;
    const std::string text = generator.Stream(5000, &cards);
    // Two contacts of the same name keep their order.
    cards.push_back(cards[0]);
    // A second card with the first card's name, written quoted-printable and carrying only a
    // mobile number. It is placed in front of the whole stream.
    const std::string again = "BEGIN:VCARD\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:"
        + vcardgen::Quoted(vcardgen::Utf8(cards[0].name)) + "\r\nTEL;CELL:" + cards[0].mobile + "\r\nEND:VCARD\r\n";
    cards.back().home.clear();
    cards.back().work.clear();
    const std::string all = again + text;
    // The copy moves from the end of the expected list to its front. The stable sort then keeps it
    // ahead of the original of the same name.
    std::rotate(cards.rbegin(), cards.rbegin() + 1, cards.rend()); // it came first

    XxBluetoothTree tree;
    ASSERT_TRUE(tree.DoLoadDatas());
    tree.ClearPhonebook();
    XxPhonebookStream stream;
    Collect sink(&tree);
    vcardgen::Generator pieces(7);
    bool ended = false;
    for (std::size_t at = 0; at < all.size() && !ended;) {
        // Pieces of 1 to 700 bytes, never past the end, so cards, lines and frames are split at
        // random points.
        const std::size_t n = std::min<std::size_t>(1 + pieces.Next() % 700, all.size() - at);
        stream.Append(reinterpret_cast<const BYTE*>(all.data() + at), n);
        ended = stream.Parse(sink);
        at += n;
    }
    EXPECT_TRUE(ended);
    ExpectPhonebook(tree, Sorted(cards));
}

TEST(BtPhonebookStream, InterruptedStreamKeepsWholeCards)
{
    vcardgen::Generator generator(3);
    std::vector<vcardgen::Card> cards;
    const std::string text = generator.Stream(40, &cards);
    // Cut inside the 31st card: the stream goes silent there.
    std::size_t cut = 0;
    for (int i = 0; i < 30; ++i)
        cut = text.find("BEGIN", cut + 1); // the 31st card's
    // The cut falls 30 bytes into that card.
    cut += 30;
    XxBluetoothTree tree;
    ASSERT_TRUE(tree.DoLoadDatas());
    tree.ClearPhonebook();
    XxPhonebookStream stream;
    Collect sink(&tree);
    stream.Append(reinterpret_cast<const BYTE*>(text.data()), cut);
    EXPECT_FALSE(stream.Parse(sink));
    // The unfinished card's bytes stay held for more input.
    EXPECT_GT(stream.Held(), 0u); // the unfinished card waits
    // Only the first 30 cards arrived whole, so only they are expected.
    cards.resize(30);
    ExpectPhonebook(tree, Sorted(cards));
}

} // namespace
