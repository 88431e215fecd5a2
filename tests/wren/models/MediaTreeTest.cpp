// The media tree on a temporary unit through the real folder watchers and
// the file system's refresh: files created, renamed and deleted, a file
// outside the filter, folders added and removed, each with its exact
// notifications; the current folder removed while a file of it plays; and
// the exclusion list.
#include "tests/wren/models/MediaFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using namespace mediatest;

// Counts the file system's refreshes.
class RefreshCounter : public IxFileListener {
public:
    // Collects every reported path as UTF-8, so a test can tell that a refresh actually carried a
    // change and not just that one finished.
    void OnFileChanges(const IxFileChangeList& changes) override
    {
        for (int i = 0; i < changes.Count(); ++i)
            seen.push_back(platform::ToUtf8(changes[i].strPath.Text()));
    }
    // Counts finished refreshes; a test reads the count before it writes a file and waits for it
    // to grow, so it knows the file system has handled that write.
    void OnFileChangesDone() override { ++done; }
    std::vector<std::string> seen;
    int done = 0;
};

class MediaTreeTest : public MediaFixture {
protected:
    // Writes the files before the model exists, so the tree is first filled from what is already
    // on disk. A and B get mp3s and A also gets notes.txt for the filter tests. The closing
    // Notices() empties the log of everything SetUp caused, so each test sees only its own
    // notices.
    void SetUp() override
    {
        MediaFixture::SetUp();
        for (const char* f : {"A/a1.mp3", "A/a2.mp3", "A/notes.txt", "B/b1.mp3"})
            WriteFile(std::string("Storage Card/Music/") + f);
        MakeModel();
        music = model->AddTopFolder(u"\\Storage Card\\Music", 3);
        ASSERT_NE(music, nullptr);
        nodeA = music->FindChild(u"A");
        nodeB = music->FindChild(u"B");
        ASSERT_NE(nodeA, nullptr);
        ASSERT_NE(nodeB, nullptr);
        names = {{music, "Music"}, {nodeA, "A"}, {nodeB, "B"}};
        IxFileSystem::GetInstance()->AddListener(&counter);
        ASSERT_TRUE(Watch(u"\\Storage Card\\Music"));
        Notices();
    }
    // Undoes SetUp's AddListener before the fixture's own teardown runs.
    void TearDown() override
    {
        IxFileSystem::GetInstance()->RemoveListener(&counter);
        MediaFixture::TearDown();
    }

    // The tree's notifications with the nodes by name, each once.
    std::set<std::string> TreeNotices()
    {
        // Each notice is "code value". The value is parsed as an integer and looked up as a node
        // pointer. A known node is replaced by its name, so "0x6c <address of nodeA>" becomes
        // "0x6c A"; an unknown value keeps its number. The set drops repeats and order.
        std::set<std::string> out;
        for (const std::string& line : Notices()) {
            const auto space = line.find(' ');
            const auto value = static_cast<LPARAM>(std::stoll(line.substr(space + 1)));
            const auto known = names.find(reinterpret_cast<IxFolderNode*>(value));
            out.insert(line.substr(0, space) + " " + (known != names.end() ? known->second : line.substr(space + 1)));
        }
        return out;
    }
    // Linear scan with an exact, case-sensitive name comparison.
    static bool Holds(const IxFolderNode* node, LPCWSTR name)
    {
        for (int i = 0; i < node->m_arrFiles.Count(); ++i) {
            if (lstrcmpW(node->m_arrFiles.TextAt(i), name) == 0)
                return true;
        }
        return false;
    }
    std::string Host(const char* relative) const { return unit.Host(std::string("Storage Card/Music/") + relative); }

    IxFolderNode* music = nullptr;
    IxFolderNode* nodeA = nullptr;
    IxFolderNode* nodeB = nullptr;
    // Maps the three nodes to the names TreeNotices prints.
    std::map<IxFolderNode*, std::string> names;
    RefreshCounter counter;
};

TEST_F(MediaTreeTest, FilledFromTheCacheWithTheFilter)
{
    // Two, not three, because notes.txt is outside the filter.
    EXPECT_EQ(nodeA->m_arrFiles.Count(), 2);
    EXPECT_TRUE(Holds(nodeA, u"a1.mp3"));
    EXPECT_FALSE(Holds(nodeA, u"notes.txt"));
    EXPECT_EQ(model->FindNodeByPath(u"\\Storage Card\\Music\\B"), nodeB);
    EXPECT_EQ(model->FindNodeByPath(u"\\Storage Card\\Music\\C"), nullptr);
    IxStringArray paths;
    ASSERT_TRUE(model->NodeFilePaths(nodeB, paths));
    EXPECT_STREQ(platform::ToUtf8(paths.TextAt(0)).c_str(), "\\Storage Card\\Music\\B\\b1.mp3");
}

TEST_F(MediaTreeTest, FilesCreatedRenamedAndDeletedThroughTheWatchers)
{
    WriteFile("Storage Card/Music/A/a3.mp3");
    ASSERT_TRUE(PumpUntil([&] { return Holds(nodeA, u"a3.mp3"); }));
    EXPECT_EQ(TreeNotices(), (std::set<std::string>{"0x6c A"}));

    std::filesystem::rename(Host("A/a1.mp3"), Host("A/z1.mp3"));
    ASSERT_TRUE(PumpUntil([&] { return Holds(nodeA, u"z1.mp3") && !Holds(nodeA, u"a1.mp3"); }));
    EXPECT_EQ(TreeNotices(), (std::set<std::string>{"0x6c A"}));

    std::filesystem::remove(Host("A/a2.mp3"));
    ASSERT_TRUE(PumpUntil([&] { return !Holds(nodeA, u"a2.mp3"); }));
    EXPECT_EQ(TreeNotices(), (std::set<std::string>{"0x6c A"}));
    // a3 was added, a1 renamed to z1 and a2 removed: 2 + 1 - 1 = 2.
    EXPECT_EQ(nodeA->m_arrFiles.Count(), 2);
}

TEST_F(MediaTreeTest, AFileOutsideTheFilterChangesNothing)
{
    const int before = counter.done;
    WriteFile("Storage Card/Music/A/more.txt");
    // Both conditions are needed. Without them the empty-notice check could pass before the
    // refresh for more.txt was ever delivered.
    ASSERT_TRUE(PumpUntil([&] { return counter.done > before && !counter.seen.empty(); }));
    EXPECT_TRUE(TreeNotices().empty());
    EXPECT_EQ(nodeA->m_arrFiles.Count(), 2);
}

TEST_F(MediaTreeTest, FoldersAddedAndRemoved)
{
    std::filesystem::remove_all(Host("B"));
    ASSERT_TRUE(PumpUntil([&] { return music->FindChild(u"B") == nullptr; }));
    // Removing B is heard both for B itself and for its parent Music.
    EXPECT_EQ(TreeNotices(), (std::set<std::string>{"0x6d B", "0x6c Music"}));

    WriteFile("Storage Card/Music/C/c1.mp3");
    ASSERT_TRUE(PumpUntil([&] {
        IxFolderNode* c = music->FindChild(u"C");
        return c && Holds(c, u"c1.mp3");
    }));
    const std::set<std::string> heard = TreeNotices();
    // Only Music's notice is pinned; the notices about the new C node are left open.
    EXPECT_EQ(heard.count("0x6c Music"), 1u);
}

TEST_F(MediaTreeTest, RemovingTheCurrentFolderResetsPlayback)
{
    IxStringArray files;
    model->NodeFilePaths(nodeA, files);
    // Playback is built from folder A's files, so A becomes the current folder that the removal
    // below must clear.
    model->Targets().RebuildFromFolder(files, FALSE);
    model->Targets().SetTarget(nullptr);
    EXPECT_EQ(model->GetCurrentFolder(), nodeA);
    DWORD granted = 0;
    model->TakeSource(&granted, MRF_AUDIO, ZONE_MAIN);
    model->Play();
    Settle();
    ASSERT_EQ(model->GetState(), MMS_PLAYING);
    // Drains the play notices so that only those caused by the removal are checked.
    Notices();
    std::filesystem::remove_all(Host("A"));
    ASSERT_TRUE(PumpUntil([&] { return music->FindChild(u"A") == nullptr; }));
    const std::set<std::string> heard = TreeNotices();
    EXPECT_EQ(heard.count("0x69 0"), 1u);
    EXPECT_EQ(heard.count("0x6d A"), 1u);
    EXPECT_EQ(model->GetState(), MMS_STOPPED);
    EXPECT_EQ(model->GetCurrentFolder(), nullptr);
}

TEST_F(MediaTreeTest, ScannedFilesBuildTheFoldersTheyName)
{
    IxFolderNode* top = model->AddTopFolder(u"\\Storage Card\\Scan", 0);
    ASSERT_NE(top, nullptr);
    IxStringArray found;
    for (LPCWSTR path :
         {u"\\Storage Card\\Scan\\x.mp3", u"\\Storage Card\\Scan\\P\\Q\\1.mp3", u"\\Storage Card\\Scan\\P\\Q\\2.mp3",
          u"\\Storage Card\\Other\\3.mp3", u"\\Storage Card\\Scan\\P\\4.mp3", u"\\Storage Card\\Scanner\\5.mp3"})
        found.AddText(path);
    // Four of the six paths are under the Scan folder. "Other" lies outside it, and "Scanner" only
    // shares the text prefix, so it is not taken either.
    EXPECT_EQ(model->AddScannedFiles(top, found), 4);
    EXPECT_TRUE(Holds(top, u"x.mp3"));
    IxFolderNode* p = top->FindChild(u"P");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(Holds(p, u"4.mp3"));
    // Q is reached through P and is created by the scan, not by AddTopFolder.
    IxFolderNode* q = model->FindNodeByPath(u"\\Storage Card\\Scan\\P\\Q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->m_arrFiles.Count(), 2);
    EXPECT_TRUE(q->m_dwFlags & IXFN_FILLED);
    // Only P is a direct child; Q hangs under P.
    EXPECT_EQ(top->m_nChildren, 1);
}

TEST_F(MediaTreeTest, ExcludedPathsCountAsPresent)
{
    LPCWSTR copying = u"\\Storage Card\\Music\\A\\copying.mp3";
    // copying.mp3 was never written, so it counts as present only through the exclusion.
    EXPECT_FALSE(model->FileExists(copying));
    ASSERT_TRUE(model->AddExclusion(u"\\Storage Card\\Music\\A\\copy"));
    EXPECT_TRUE(model->FileExists(copying));
    // The exclusion matches regardless of case.
    EXPECT_TRUE(model->FileExists(u"\\STORAGE CARD\\music\\a\\COPYING.MP3"));
    // "cop.mp3" does not start with the excluded prefix "copy", so it stays absent.
    EXPECT_FALSE(model->FileExists(u"\\Storage Card\\Music\\A\\cop.mp3"));
    // With no copy job running the refreshed list is empty.
    model->RefreshExclusions();
    EXPECT_EQ(model->GetExclusionCount(), 0);
    EXPECT_FALSE(model->FileExists(copying));
}

} // namespace
