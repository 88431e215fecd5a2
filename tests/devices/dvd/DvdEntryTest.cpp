// The deck's entry replies read into an entry record (texts in code page
// 949 or UTF-16 by their flag byte, nothing read beyond the frame), the
// file kinds by extension, and the folder search of the browse tree.
#include "Source/devices/dvd/DvdEntry.h"
#include "Source/devices/dvd/DvdDeckStatus.h"
#include "Source/devices/dvd/DvdFolderNode.h"
#include "Source/devices/dvd/ExDeviceDVD.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace devices;

namespace {

using Bytes = std::vector<BYTE>;

// A whole frame from the deck: start, LEN, group, command, parameters, SUM.
Bytes Frame(BYTE command, const Bytes& parameters)
{
    Bytes frame{kDvdFromDeck, static_cast<BYTE>(parameters.size() + 3), 0x0C, command};
    frame.insert(frame.end(), parameters.begin(), parameters.end());
    BYTE sum = 0;
    for (std::size_t i = 2; i < frame.size(); ++i)
        sum = static_cast<BYTE>(sum + frame[i]);
    frame.push_back(sum);
    return frame;
}

int Parse(const Bytes& frame, DvdEntry& entry)
{
    switch (frame[3]) {
    case 0x50:
        return ParseDvdFolderEntry(frame.data(), frame.size(), entry);
    case 0x51:
        return ParseDvdFileEntry(frame.data(), frame.size(), entry);
    case 0x59:
        return ParseDvdContent(frame.data(), frame.size(), entry);
    default:
        return ParseDvdName(frame.data(), frame.size(), entry.name);
    }
}

TEST(DvdEntry, RepliesFillTheRecordAndTextsFollowTheirFlag)
{
    const struct {
        const char* what;
        Bytes frame;
        int id; // the record's entry id before the reply
        int selector;
        int entryId, number, count, parent, flag;
        std::u16string name;
    } cases[] = {
        {"folder number", Frame(0x50, {0, 0, 7, 0, 0, 3}), -1, 0, 3, 7, -1, -1, -1, u""},
        {"folder parent", Frame(0x50, {0, 0, 4, 1, 0, 2}), -1, 1, 4, 4, -1, 2, -1, u""},
        {"folder count", Frame(0x50, {0, 1, 0, 2, 0, 9}), -1, 2, 256, -1, 9, -1, -1, u""},
        // 가나 in code page 949, up to the byte before SUM.
        {"name 949", Frame(0x50, {0, 0, 4, 5, 0, 0xB0, 0xA1, 0xB3, 0xAA}), 4, 5, 4, -1, -1, -1, -1, u"가나"},
        {"name UTF-16", Frame(0x50, {0, 0, 4, 5, 1, 0xAC, 0x00, 0, 'A'}), 4, 5, 4, -1, -1, -1, -1, u"가A"},
        // A flag 0 text that is empty in the code page is read as 16-bit.
        {"name fallback", Frame(0x50, {0, 0, 4, 5, 0, 0, 'B'}), 4, 5, 4, -1, -1, -1, -1, u"B"},
        {"name of another folder", Frame(0x50, {0, 0, 5, 5, 0, 'A'}), 4, -1, 4, -1, -1, -1, -1, u""},
        {"folder cut short", Frame(0x50, {0, 0, 5}), -1, -1, -1, -1, -1, -1, -1, u""},
        {"count cut short", Frame(0x50, {0, 0, 5, 2, 0}), -1, -1, -1, -1, -1, -1, -1, u""},
        {"file flag", Frame(0x51, {0, 1, 0, 3, 0, 1}), -1, 0, -1, -1, -1, -1, 1, u""},
        {"file name", Frame(0x51, {0, 1, 0, 3, 1, 0, 'A', '.', 'M', 'P', '3', 0, 0}), -1, 1, -1, -1, -1, -1, -1,
         u"A.MP3"},
        // LEN - 11 below 1 reads no text.
        {"file name empty", Frame(0x51, {0, 1, 0, 3, 1, 0}), -1, 1, -1, -1, -1, -1, -1, u""},
        {"file flag cut short", Frame(0x51, {0, 1, 0, 3, 0}), -1, -1, -1, -1, -1, -1, -1, u""},
        {"content number", Frame(0x59, {0, 0, 12}), -1, 0, -1, 12, -1, -1, -1, u""},
        {"content folder", Frame(0x59, {1, 0, 2}), -1, 1, 2, -1, -1, -1, -1, u""},
        {"content name", Frame(0x59, {3, 0, 'X', '.', 'A', 'V', 'I', 0, 0}), -1, 3, -1, -1, -1, -1, -1, u"X.AVI"},
        {"content number cut short", Frame(0x59, {0, 1}), -1, -1, -1, -1, -1, -1, -1, u""},
        {"list name", Frame(0x5A, {2, 1, 0xD7, 0x51, 0, 0, 0, 0, 0, 0, 0}), -1, 2, -1, -1, -1, -1, -1, u"흑"},
        // LEN - 12 below 1: no code-page text, and no pair before LEN.
        {"list name empty", Frame(0x5A, {2, 0, 'A'}), -1, 2, -1, -1, -1, -1, -1, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DvdEntry entry;
        entry.id = c.id;
        EXPECT_EQ(c.selector, Parse(c.frame, entry));
        EXPECT_EQ(c.entryId, entry.id);
        EXPECT_EQ(c.number, entry.number);
        EXPECT_EQ(c.count, entry.count);
        EXPECT_EQ(c.parent, entry.parent);
        EXPECT_EQ(c.flag, entry.flag);
        EXPECT_EQ(c.name, std::u16string(entry.name.Text()));
    }
}

TEST(DvdEntry, TheExtensionAfterTheLastDotOfTheFileNameGivesItsKind)
{
    const struct {
        const char16_t* name;
        DvdDisc kind;
    } cases[] = {
        {u"MOVIE.AVI", DvdDisc::MovieFiles},
        {u"a.b.Mpg", DvdDisc::MovieFiles},
        {u"song.mp3", DvdDisc::AudioFiles},
        {u"x.OGG", DvdDisc::AudioFiles},
        {u"p.jpeg", DvdDisc::PictureFiles},
        {u"DIR\\p.Png", DvdDisc::PictureFiles},
        {u"v1.0\\CLIP", DvdDisc::None},
        {u"notes.txt", DvdDisc::None},
        {u"mp3", DvdDisc::None},
        {u"end.", DvdDisc::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(c.kind), DvdFileKind(IxString(c.name))) << std::string(c.name, c.name + 3);
}

TEST(DvdFolderNode, TheSearchGoesDepthFirstAndTheFirstMatchWins)
{
    DVDFolderNode root;
    auto* a = new DVDFolderNode(u"A", 1, 0, 3);
    auto* b = new DVDFolderNode(u"B", 5, 0, 1);
    auto* c = new DVDFolderNode(u"C", 5, 1, 1);
    root.AddFolder(a);
    root.AddFolder(b);
    a->AddFolder(c);
    EXPECT_EQ(c, DVDFolderNode::Find(&root, 5));
    EXPECT_EQ(a, DVDFolderNode::Find(&root, 1));
    EXPECT_EQ(nullptr, DVDFolderNode::Find(&root, 9));
    // Within a subtree only.
    EXPECT_EQ(nullptr, DVDFolderNode::Find(c, 1));
    EXPECT_EQ(b, DVDFolderNode::Find(b, 5));

    // A chain of folders far deeper than a disc goes.
    DVDFolderNode deep;
    DVDFolderNode* end = &deep;
    for (int id = 1; id <= 5000; ++id) {
        auto* next = new DVDFolderNode(u"D", id, id - 1, 1);
        end->AddFolder(next);
        end = next;
    }
    EXPECT_EQ(end, DVDFolderNode::Find(&deep, 5000));
}

TEST(DvdFolderNode, CountsOfAFolderAndOfANumberedEntry)
{
    DVDFolderNode folder(u"F", 2, 0, 3); // its parent entry received
    EXPECT_FALSE(folder.IsComplete());
    EXPECT_EQ(1, folder.FirstFile());
    folder.AddText(IxString(u"a.mp3"));
    folder.AddText(IxString(u"b.mp3"));
    EXPECT_TRUE(folder.IsComplete());
    folder.AddText(IxString(u"c.mp3")); // more than the deck said
    EXPECT_EQ(4, folder.Expected());
    folder.SetExpected(2); // never below what came
    EXPECT_TRUE(folder.IsComplete());
    EXPECT_EQ(0, folder.Text(5).Length()); // beyond the texts: no name

    DVDFolderNode numbered(12);
    EXPECT_EQ(std::u16string(u"012"), numbered.GetName().Text());
    EXPECT_TRUE(numbered.IsComplete());
    EXPECT_EQ(std::u16string(u"000"), numbered.Text(0).Text());
    DVDFolderNode root;
    EXPECT_EQ(std::u16string(u"ROOT"), root.GetName().Text());
    EXPECT_EQ(DVDFolderNode::kRootKind, root.GetId());
    EXPECT_EQ(0, root.FirstFile());
}

} // namespace
