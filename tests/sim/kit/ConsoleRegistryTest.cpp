// The console's registry: peers add verbs and status lines, the console
// runs and reads them, and what a peer added goes with its entries.
#include "sim/kit/ConsoleRegistry.h"
#include "sim/Board.h"

#include "tests/common/BoardStatus.h"
#include "tests/common/TempRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

sim::ConsoleVerb Verb(const std::string& name, std::vector<std::string>* ran)
{
    sim::ConsoleVerb verb;
    verb.name = name;
    verb.usage = name + " on|off    switch the " + name + "\n";
    verb.check = [name](const std::vector<std::string>& words, std::string* error) {
        if (words.size() == 2 && (words[1] == "on" || words[1] == "off"))
            return true;
        *error = name + ": give on or off";
        return false;
    };
    verb.run = [ran](const std::vector<std::string>& words) {
        ran->push_back(words[0] + " " + words[1]);
        return std::string("OK");
    };
    return verb;
}

TEST(ConsoleRegistry, RunsCheckedWordsOfAddedVerbsOnly)
{
    sim::CConsoleRegistry console;
    std::vector<std::string> ran;
    sim::CConsoleRegistry::CEntry fan = console.AddVerb(Verb("fan", &ran));
    struct Case {
        std::vector<std::string> words;
        const char* reply;
    };
    const Case cases[] = {
        {{"fan", "on"}, "OK"},
        {{"fan", "up"}, "ERR fan: give on or off"},
        {{"fly"}, "ERR unknown command \"fly\""},
        {{}, "ERR no command"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.reply, console.Run(c.words)) << (c.words.empty() ? "(nothing)" : c.words[0]);
    EXPECT_EQ(std::vector<std::string>{"fan on"}, ran);
    EXPECT_EQ("fan on|off    switch the fan\n", console.Usage());
}

TEST(ConsoleRegistry, RefusesASecondVerbOfTheSameNameAndForgetsWhatWentAway)
{
    sim::CConsoleRegistry console;
    std::vector<std::string> first, second;
    {
        sim::CConsoleRegistry::CEntry fan = console.AddVerb(Verb("fan", &first));
        sim::CConsoleRegistry::CEntry again = console.AddVerb(Verb("fan", &second));
        sim::CConsoleRegistry::CEntry lines = console.AddStatus([] { return std::string("fan on\n"); });
        EXPECT_EQ("OK", console.Run({"fan", "off"}));
        EXPECT_EQ("OK\nfan on\n", console.Status());
    }
    EXPECT_EQ(std::vector<std::string>{"fan off"}, first);
    EXPECT_TRUE(second.empty());
    EXPECT_FALSE(console.Has("fan"));
    EXPECT_EQ("OK\n", console.Status());
    EXPECT_EQ("ERR unknown command \"fan\"", console.Run({"fan", "on"}));
}

// A peer added to a running board (a role of the micom, say) answers its
// own verb and adds its line to the status, after the board's own; gone,
// it leaves neither behind.
TEST(ConsoleRegistry, APeerAddedToTheBoardAnswersAndShowsInTheStatus)
{
    TempRoot root("console-registry");
    sim::CBoard board;
    const std::string before = board.Run({"status"});
    std::vector<std::string> ran;
    {
        sim::CConsoleRegistry::CEntry verb = board.Console().AddVerb(Verb("fan", &ran));
        sim::CConsoleRegistry::CEntry lines = board.Console().AddStatus([] { return std::string("fan off\n"); });
        EXPECT_EQ("OK", board.Run({"fan", "on"}));
        EXPECT_EQ(before + "fan off\n", board.Run({"status"}));
        EXPECT_EQ("ERR acc: give on or off", board.Run({"acc"}));
    }
    EXPECT_EQ(std::vector<std::string>{"fan on"}, ran);
    EXPECT_EQ(before, board.Run({"status"}));
    EXPECT_EQ("ERR unknown command \"fan\"", board.Run({"fan", "on"}));
}

// The board's status reads as it always did: the car, the unit, the
// storages, the programs, in that order.
TEST(ConsoleRegistry, TheBoardsStatusKeepsItsLinesAndOrder)
{
    TempRoot root("console-status");
    sim::CBoard board;
    EXPECT_EQ(testboard::NewBoardStatus("acc on\ngear drive\ntail off\npark on\n"), board.Run({"status"}));
    EXPECT_EQ("OK", board.Run({"reverse", "on"}));
    EXPECT_NE(board.Run({"status"}).find("\ngear reverse\n"), std::string::npos);
}

} // namespace

// A verb's slow part runs before its turn: while it is under way the
// board answers `status` and other verbs, and its finish then runs in its
// turn with what the slow part made.
TEST(ConsoleRegistry, AVerbsSlowPartHoldsNoOtherCommand)
{
    TempRoot root("console-slow-part");
    sim::CBoard board;
    std::vector<std::string> ran;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> underWay{false};
    sim::ConsoleVerb slow = Verb("fetch", &ran);
    slow.prepare = [&](const std::vector<std::string>& words) -> sim::ConsoleVerb::Handler {
        underWay = true;
        released.wait();
        const std::string fetched = words[1];
        return [&ran, fetched](const std::vector<std::string>&) {
            ran.push_back("fetched " + fetched);
            return std::string("OK");
        };
    };
    sim::CConsoleRegistry::CEntry fetch = board.Console().AddVerb(std::move(slow));
    sim::CConsoleRegistry::CEntry fan = board.Console().AddVerb(Verb("fan", &ran));
    std::string reply;
    std::thread fetching([&] { reply = board.Run({"fetch", "on"}); });
    while (!underWay)
        std::this_thread::yield();
    EXPECT_EQ(board.Run({"status"}).rfind("OK\n", 0), 0u);
    EXPECT_EQ("OK", board.Run({"fan", "on"}));
    release.set_value();
    fetching.join();
    EXPECT_EQ("OK", reply);
    EXPECT_EQ((std::vector<std::string>{"fan on", "fetched on"}), ran);
    EXPECT_EQ("ERR fetch: give on or off", board.Run({"fetch", "up"})) << "checked before the slow part";
}

// The tilt motor's verb: its angles, a jam and its release.
TEST(ConsoleRegistry, TheTiltVerbShowsTheAnglesAndJamsTheMotor)
{
    TempRoot root("console-tilt");
    sim::CBoard board;
    EXPECT_EQ("OK angle 0 still, basic 15, last 15, memo 15, memory 15", board.Run({"tilt"}));
    EXPECT_EQ("OK angle 0 still (jammed), basic 15, last 15, memo 15, memory 15", board.Run({"tilt", "jam"}));
    EXPECT_EQ("OK angle 0 still, basic 15, last 15, memo 15, memory 15", board.Run({"tilt", "free"}));
    EXPECT_EQ("ERR tilt: give nothing, jam or free", board.Run({"tilt", "up"}));
}

// The steering-wheel verb: the decoding, a press of a wheel button, and a
// name the wheel does not have.
TEST(ConsoleRegistry, TheSwkeyVerbShowsTheDecodingAndPressesAButton)
{
    TempRoot root("console-swkey");
    sim::CBoard board;
    EXPECT_EQ("OK type p, learned none", board.Run({"swkey"}));
    EXPECT_EQ("OK key voice", board.Run({"swkey", "voice"}));
    EXPECT_EQ("ERR swkey: give nothing or a wheel button (seekup seekdown mode mute volup voldown power voice "
              "phoneoff phoneon)",
              board.Run({"swkey", "horn"}));
}
