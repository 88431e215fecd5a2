// The console walks through the unit as a whole: its start, its intro, the
// ignition and restarts, the status it answers, and every source screen
// closed at once.

#include "tests/sim/BoardConsoleFixture.h"

TEST_F(BoardConsole, DrivesARunningUnitAndReadsBackWhatTheBoardDid)
{
    std::string output;
    EXPECT_EQ(1, Console({"status"}, &output)) << "no unit yet";
    EXPECT_NE(std::string::npos, output.find("no unit is running")) << output;

    StartWren();
    EXPECT_EQ(0, Console({"status"}, &output));
    EXPECT_NE(std::string::npos, output.find("acc on\ngear drive\n")) << output;
    EXPECT_NE(std::string::npos, output.find("storage none")) << output;

    const fs::path card = m_folder.Path() + "/card";
    fs::create_directories(card / "Music");
    std::ofstream(card / "Music" / "song.mp3") << "ID3";

    EXPECT_EQ(0, Console({"acc", "off"}));
    EXPECT_EQ(0, Console({"acc", "on"}));
    EXPECT_EQ(0, Console({"key", "vol-up", "--hold", "20"}));
    EXPECT_EQ(0, Console({"card", "insert", "sd1", card.string()}));
    EXPECT_TRUE(fs::exists(Root() + "/Storage Card/Music/song.mp3"));
    EXPECT_EQ(0, Console({"status"}, &output));
    EXPECT_NE(std::string::npos, output.find("storage sd1")) << output;

    // Every notice reached the main window "PLAYER", in order (the
    // tuner's stereo indication left out: it comes whenever the radio
    // first tunes).
    EXPECT_EQ(0, Console({"posts"}, &output));
    for (std::size_t at; (at = output.find("AP_MSG_NEC_2_SHELL 121 ")) != std::string::npos;)
        output.erase(at, output.find('\n', at) + 1 - at);
    EXPECT_EQ("AP_MSG_NEC_2_SHELL 104 0\n"
              "AP_MSG_NEC_2_SHELL 105 0\n"
              "AP_MSG_NEC_2_SHELL 107 "
                  + std::to_string(18 << 16 | 0x31)
                  + "\n"
                    "AP_MSG_NEC_2_SHELL 107 "
                  + std::to_string(18 << 16 | 0x30)
                  + "\n"
                    "AP_MSG_CHNAGE_STATE_2_APP 0 1\n",
              output);
    // The driver calls are readable (the shell makes them once it is there).
    EXPECT_EQ(0, Console({"calls", "NEC1:"}));
    // Every answer ends its last line, those of the micom's parts too.
    EXPECT_EQ(0, Console({"swkey"}, &output));
    EXPECT_EQ("type p, learned none\n", output);
    EXPECT_EQ(0, Console({"tilt"}, &output));
    EXPECT_EQ(output.rfind("angle ", 0), 0u) << output;
    EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
    // The help names the views the status tells.
    EXPECT_EQ(0, Console({"--help"}, &output));
    EXPECT_NE(output.find("\n  5103   music"), std::string::npos) << output;

    // The phone behind the Bluetooth module.
    std::ofstream(m_folder.Path() + "/phonebook.vcf") << "BEGIN:VCARD\r\nFN:Kim\r\nEND:VCARD\r\n";
    EXPECT_EQ(0, Console({"phone", "pair", "Galaxy"}));
    EXPECT_EQ(0, Console({"phone", "ring", "0101234567"}));
    EXPECT_EQ(0, Console({"phone", "contacts", m_folder.Path() + "/phonebook.vcf"}));
    EXPECT_EQ(0, Console({"status"}, &output));
    EXPECT_NE(std::string::npos, output.find("phone Galaxy connected paired 1 call incoming 0101234567")) << output;
    EXPECT_EQ(0, Console({"phone", "hangup"}));
    EXPECT_EQ(1, Console({"phone", "hangup"}, &output));
    EXPECT_NE(std::string::npos, output.find("no call is up")) << output;
    EXPECT_EQ(1, Console({"phone", "ring"}, &output));
    EXPECT_NE(std::string::npos, output.find("phone ring NUMBER")) << output;

    EXPECT_EQ(0, Console({"card", "remove", "sd1"}));
    EXPECT_FALSE(fs::exists(Root() + "/Storage Card/Music"));

    // An iPod holding the demo card, its folder named from where the console
    // runs; pulled again, it leaves nothing kept.
    EXPECT_EQ(0, Console({"ipod", "attach", fs::relative(WREN_DEMO_CARD).string()}));
    EXPECT_EQ(0, Console({"ipod", "list"}, &output));
    EXPECT_NE(std::string::npos, output.find(" tracks 6 playlists 0\nmode general\n")) << output;
    EXPECT_EQ(0, Console({"ipod", "detach"}));
    EXPECT_EQ("", ReadText(Root() + "/board/ipod.state"));

    // The car's microphone: what it hears is kept in the board's state (a
    // file that is not there is refused).
    EXPECT_EQ(1, Console({"mic", "file", "\\NAND\\talk.wav"}, &output));
    EXPECT_NE(std::string::npos, output.find("no such file: \\NAND\\talk.wav")) << output;
    fs::create_directories(Root() + "/NAND");
    fs::copy_file(fs::path(WREN_ASSETS_UNIT) / "NAND" / "Wren" / "wav" / "Intro.wav", Root() + "/NAND/talk.wav");
    EXPECT_EQ(0, Console({"mic", "file", "\\NAND\\talk.wav"}));
    EXPECT_EQ(0, Console({"status"}, &output));
    EXPECT_NE(std::string::npos, output.find("mic file \\NAND\\talk.wav\n")) << output;
    EXPECT_EQ("file \\NAND\\talk.wav\n", ReadText(Root() + "/board/microphone.state"));
    EXPECT_EQ(0, Console({"mic", "fail", "on"}));
    EXPECT_EQ(1, Console({"mic", "loud"}, &output)); // refused by the board
    EXPECT_NE(std::string::npos, output.find("usage: mic")) << output;

    // The DMB module's broadcasts, kept in the board's state.
    std::ofstream(m_folder.Path() + "/dmb.channels") << "region Seoul\nensemble 12\ntv 1 60 KBS1\n"
                                                        "region Busan\nensemble 20\nradio 1 70 Busan FM\n";
    EXPECT_EQ(0, Console({"dmb", "channels", m_folder.Path() + "/dmb.channels"}));
    EXPECT_EQ(0, Console({"dmb", "region", "Busan"}));
    EXPECT_EQ(0, Console({"dmb", "level", "Busan", "FM", "20"}));
    EXPECT_EQ(0, Console({"dmb", "list"}, &output));
    EXPECT_EQ("region Busan, tuned to nothing, level 0, not scanning\n", output);
    EXPECT_EQ("at Busan\nregion Seoul\nensemble 12\ntv 1 60 KBS1\nregion Busan\nensemble 20\nradio 1 20 Busan FM\n",
              ReadText(Root() + "/board/dmb.channels"));
    EXPECT_EQ(0, Console({"dmb", "reconfig"}));
    EXPECT_EQ(0, Console({"dmb", "fault", "scanstep", "4"}));
    EXPECT_EQ(1, Console({"dmb", "fault", "loud"}, &output));
    EXPECT_NE(std::string::npos, output.find("usage: dmb")) << output;

    EXPECT_EQ(2, Console({"reverse", "maybe"}, &output));
    EXPECT_NE(std::string::npos, output.find("reverse: give on or off")) << output;
    EXPECT_EQ(2, Console({"fly"}, &output));
    EXPECT_NE(std::string::npos, output.find("unknown command \"fly\"")) << output;

    kill(m_wren, SIGTERM);
    EXPECT_EQ(0, Wait(m_wren));
    m_wren = -1;
    // The unit's main window took the micom's notices and the key (held
    // back while the intro runs, which the unit's tests of its keys check:
    // here it may come before the intro's end or after it).
    const std::string log = ReadText(m_folder.Path() + "/wren.txt");
    for (const char* line : {"SHELL: WPARAM_NECMICOM_ACCOFF_WAITON", "SHELL: WPARAM_NECMICOM_ACCOFF_WAITOFF",
                             "[CMainWnd] _doKeyFromBSP()", "[BSP] SD0 is attached"}) {
        EXPECT_NE(std::string::npos, log.find(line)) << line;
    }
}

// A new unit's status block sums to zero at its first start: the view
// history the unit stores after that must still bring its source back at
// the next ACC on, not the first start's default radio.
TEST_F(BoardConsole, ANewUnitComesBackToItsSourceAfterTheIgnitionIsOffAndOn)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    ASSERT_TRUE(WaitForLog("fidMain=[5202]"));
    ASSERT_TRUE(TouchUntilConsole(740, 176, {"status"}, "\nview 5205\n")); // the FM page's AM button
    const int shown = CountInLog("fidMain=[5205]");
    ASSERT_GE(shown, 1);
    const int keysReset = CountInLog("Remocon Reset Checksum Zero");
    EXPECT_EQ(0, Console({"acc", "off"}));
    ASSERT_TRUE(WaitForConsole({"status"}, "\nview none\n"));
    EXPECT_EQ(0, Console({"acc", "on"}));
    EXPECT_TRUE(WaitForLog("fidMain=[5205]", shown + 1)) << "the radio's FM came back instead of AM";
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5205\n"));
    EXPECT_EQ(CountInLog("Remocon Reset Checksum Zero"), keysReset) << "the learned keys were wiped again";
}

TEST_F(BoardConsole, TheUnitStartsThroughItsIntroIntoTheRadioAndTakesTouches)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    ASSERT_TRUE(WaitForLog("[ViewCenter] RunIntro : run")) << ReadText(m_folder.Path() + "/wren.txt");
    ASSERT_TRUE(WaitForLog("fidMain=[5202]")) << "the intro must end in the FM radio";
    // On the last frequency (the band's first on a new unit), the tuner on.
    EXPECT_TRUE(WaitForConsole({"tuner", "list"}, "tuned FM 8750 on"));

    // The screen is drawn: no colour key shows anywhere.
    std::vector<std::uint32_t> radio;
    WaitUntil(
        [&] {
            radio = Screenshot("radio.png");
            return !radio.empty() && std::count(radio.begin(), radio.end(), 0xFF00FFu) == 0;
        },
        kPatience, std::chrono::milliseconds(100));
    ASSERT_FALSE(radio.empty());
    EXPECT_EQ(std::count(radio.begin(), radio.end(), 0xFF00FFu), 0);

    // The steering wheel's seek key goes to the next station up (no station
    // found before: a seek). When the seek has stopped, the unit tunes the
    // station again, and the board tells the stereo of a station it tunes.
    const std::string stereo = "[XxRadioBridgeDevice] Event(), FM STEREO";
    ASSERT_EQ(0, CountInLog(stereo)) << "87.5 has no station";
    EXPECT_TRUE(PressUntil("sw-seek-up", [&] { return CountInLog(stereo) >= 1; }));
    EXPECT_TRUE(WaitForConsole({"tuner", "list"}, "tuned FM 8910 on"));
    ASSERT_TRUE(WaitForLog(stereo, 1)) << "the seek ended on 89.1";
    // The station is heard (headless the desktop's stream drops it).
    EXPECT_TRUE(WaitForConsole({"status"}, "\nradio sound FM 8910 tone\n"));
    // Held, the key seeks on from station to station until it is let go: how
    // many stations it passes depends on the hold and on the unit's speed,
    // so the board keeps one station only, 95.9, where every seek stops. Let
    // go, the unit stays there and tunes it, and does not go back to 89.1.
    EXPECT_EQ(0, Console({"tuner", "stations", "FM", "9590:40:stereo"}));
    // A loaded unit may read the seek's end only after the key was let go,
    // which ends the seek where it began (89.1, no station now): held again
    // then, as a driver would.
    const bool sought = WaitUntil(
        [&] {
            EXPECT_EQ(0, Console({"key", "sw-seek-up", "--hold", "1000"}));
            return WaitForLog(stereo, 2, kTouchRetry);
        },
        kPatience, std::chrono::milliseconds(100));
    ASSERT_TRUE(sought) << "the held seek ended on 95.9";
    std::string tuned;
    EXPECT_EQ(0, Console({"tuner", "list"}, &tuned));
    EXPECT_NE(tuned.find("tuned FM 9590 on"), std::string::npos) << tuned;
    EXPECT_TRUE(WaitForConsole({"status"}, "\nradio sound FM 9590 tone\n"));
    // A tap on the first preset (87.5) tunes it, on the fourth (95.9) that one.
    EXPECT_TRUE(TouchUntilConsole(97, 378, {"tuner", "list"}, "tuned FM 8750 on"));
    EXPECT_TRUE(TouchUntilConsole(573, 378, {"tuner", "list"}, "tuned FM 9590 on"));

    // The band button opens the AM screen with the tuner kept on.
    EXPECT_TRUE(TouchUntilConsole(730, 175, {"status"}, "\nview 5205\n"));
    EXPECT_TRUE(WaitForConsole({"tuner", "list"}, "tuned AM "));
    std::string tuner;
    Console({"tuner", "list"}, &tuner);
    EXPECT_NE(tuner.find(" on"), std::string::npos) << tuner;

    // The title's mode button opens the menu (on the broadcasting row, the
    // radio being the source), whose FM button brings the FM screen back.
    EXPECT_TRUE(TouchUntilConsole(731, 38, {"status"}, "\nview 3101\n"));
    // The menu is drawn: once its first frame is there, the colour key of
    // the windows above it shows nowhere.
    std::vector<std::uint32_t> menu;
    WaitUntil(
        [&] {
            menu = Screenshot("menu.png");
            return !menu.empty() && std::count(menu.begin(), menu.end(), 0xFF00FFu) == 0;
        },
        kPatience, std::chrono::milliseconds(100));
    EXPECT_EQ(std::count(menu.begin(), menu.end(), 0xFF00FFu), 0);
    // Nothing has played: FFmpeg's libraries are not in the unit's memory
    // (they come with the first file played).
    EXPECT_EQ(ReadText("/proc/" + std::to_string(m_wren) + "/maps").find("libavcodec"), std::string::npos);
    // The broadcasting row and its FM button, touched again until the menu
    // selects (the menu's selected icon turns all the time, so its screen
    // never rests to tell when it takes touches); each touch once the one
    // before was taken, so that none lands on the FM screen it opens.
    const std::string log = m_folder.Path() + "/wren.txt";
    const bool selected = WaitUntil(
        [&] {
            return unitscreen::TouchTaken(Root(), log, 243, 410) && unitscreen::TouchTaken(Root(), log, 237, 145)
                && WaitForLog("[3dGate] Selection : btnFM", 1, kTouchRetry);
        },
        kPatience, std::chrono::milliseconds(100));
    ASSERT_TRUE(selected);
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5202\n"));
    EXPECT_TRUE(WaitForConsole({"tuner", "list"}, "tuned FM 9590 on"));

    // The mode key's source chooser: its AM button opens the AM screen.
    ChooseSource(130, 308, [&] { return ShowsView("5205"); });
}

// The screen shown last is the one a restart brings back: the history goes to
// the micom's kept block (oldest first) as soon as a screen is entered.
TEST_F(BoardConsole, TheScreenShownLastComesBackAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    ChooseSource(650, 150, [&] { return ShowsView("5361"); }); // Bluetooth
    const std::vector<std::uint32_t> history{FID_FM, FID_BLUETOOTH, 0, 0, 0};
    WaitUntil([&] { return KeptHistory() == history; }, kPatience, std::chrono::milliseconds(50));
    EXPECT_EQ(KeptHistory(), history);

    StopWren();
    ASSERT_NO_FATAL_FAILURE(StartWren());
    ASSERT_TRUE(WaitForLog("[ViewCenter] EndIntro() : call StartToRun()"));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5361\n"));
}

// A unit that died under a walk (here killed outright: a crash's own signal
// would be taken by the sanitizers' handler, which then aborts) stops
// the walk's next step at once, whichever way the step reaches the unit,
// with how the unit ended and the end of its output; none waits out its
// limit on a unit that can no longer answer.
TEST_F(BoardConsole, AStepOnADeadUnitStopsAtOnceWithHowItEndedAndItsOutput)
{
    fs::copy(WREN_ASSETS_UNIT, Root(), fs::copy_options::recursive);
    ASSERT_NO_FATAL_FAILURE(StartWren());
    ASSERT_TRUE(WaitForLog("fidMain=[5202]"));
    kill(m_wren, SIGKILL);
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"a console command", [&] { WaitForConsole({"status"}, "\nview 3101\n"); }},
        {"a look at the output", [&] { WaitForLog("a line the unit never writes"); }},
        {"a touch", [&] { TouchUntil(400, 240, [] { return false; }); }},
        {"a look at the screen", [&] { unitscreen::WaitForStill(Root(), {}); }},
        {"a choice in the menu",
         [&] {
             ChooseInMenu({{392, 380, 1}}, "a line the unit never writes", 1);
         }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        std::string report;
        try {
            step();
        } catch (const driven::ProgramEnded& ended) {
            report = ended.what();
        }
        EXPECT_EQ(report.rfind("Wren (pid " + std::to_string(m_wren) + ") was killed by signal 9", 0), 0u) << report;
        // The unit's last line, as it wrote it.
        std::string output = ReadText(m_folder.Path() + "/wren.txt");
        output.erase(output.find_last_not_of('\n') + 1);
        EXPECT_NE(report.find(output.substr(output.rfind('\n') + 1)), std::string::npos) << report;
    }
}

// The source chooser and the tilt screen stand over a source's page as over
// the map: the status names the one the driver sees.
TEST_F(BoardConsole, TheStatusNamesTheChooserStandingOverTheRadio)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    EXPECT_TRUE(PressUntilStatus("sw-mode", "\nview 10062\n"));
}

// The steering wheel's mode key alone chooses a source: a press opens the
// chooser on the source that plays, a second press steps its highlight on,
// and a long press takes the highlighted source.
TEST_F(BoardConsole, TheWheelsModeKeyAloneStepsTheChooserAndTakesASource)
{
    ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
    const std::vector<std::uint8_t> radio = unitscreen::Png(Root());
    ASSERT_TRUE(PressUntilStatus("sw-mode", "\nview 10062\n"));
    const std::vector<std::uint8_t> onFm = unitscreen::WaitForStill(Root(), radio);
    ASSERT_FALSE(onFm.empty()) << "the chooser was not drawn";
    // The highlight goes from FM to DMB: the chooser is drawn anew.
    EXPECT_EQ(0, Console({"key", "sw-mode"}));
    EXPECT_FALSE(unitscreen::WaitForStill(Root(), onFm).empty()) << "the highlight stayed";
    EXPECT_TRUE(ShowsView("10062"));
    EXPECT_EQ(0, Console({"key", "sw-mode", "--hold", "1500"}));
    EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5218\n"));
}

// The unit closed right after a source screen's first frame ends cleanly,
// whatever the screen had just begun (a card's scan, a tuner's search, a
// device's connection, a disc's start): nothing that holds a timer outlives
// the kernel's timers. The unit's kept history brings each screen back at the
// start, with a card of songs in its slot and a DVD in the deck. The screens
// are closed in two walks of four, each standing alone, so that they run side
// by side.
class BoardConsoleSources : public BoardConsole {
protected:
    // The card, the DVD and the iPod put in on the radio, the unit stopped;
    // then each view's screen brought back at a start and closed after its
    // first frame.
    void CloseEachRightAfterItsFirstFrame(const std::vector<std::uint32_t>& views)
    {
        ASSERT_NO_FATAL_FAILURE(StartWrenOnTheRadio());
        const fs::path card = m_folder.Path() + "/card";
        fs::create_directories(card / "Music");
        // A song of a minute: the unit closes long before it could end.
        WriteLongSong(card / "Music" / "song.mp3", 600);
        EXPECT_EQ(0, Console({"card", "insert", "sd1", card.string()}));
        EXPECT_EQ(0, Console({"disc", "insert", WriteDvd(m_folder.Path() + "/dvd").string()}));
        EXPECT_TRUE(WaitForConsole({"status"}, "\nview 5341\n"));
        EXPECT_EQ(0, Console({"ipod", "attach", WREN_DEMO_CARD}));
        StopWren();

        for (const std::uint32_t view : views) {
            SCOPED_TRACE("view " + std::to_string(view));
            ASSERT_NO_FATAL_FAILURE(KeepOnlyInTheHistory(view));
            m_wren = Spawn(WREN_EXE, {"--headless", "--exit-after-frame=" + std::to_string(view)},
                           m_folder.Path() + "/wren.txt");
            EXPECT_EQ(0, Wait(m_wren)) << ReadText(m_folder.Path() + "/wren.txt");
            m_wren = -1;
        }
    }

    // The view the kept history's only one, the block's sum made again.
    void KeepOnlyInTheHistory(std::uint32_t view)
    {
        const std::string state = Root() + "/board/NEC1.state";
        std::string block = ReadText(state);
        ASSERT_EQ(block.size(), kMicomBlock0Size + kMicomTextBlockSize);
        for (int i = 0; i < 20; ++i)
            block[40 + i] = static_cast<char>(i < 4 ? view >> (8 * i) : 0);
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < kMicomBlock0SumOffset; ++i)
            sum += static_cast<unsigned char>(block[i]);
        for (int i = 0; i < 4; ++i)
            block[kMicomBlock0SumOffset + i] = static_cast<char>(sum >> (8 * i));
        std::ofstream(state, std::ios::binary | std::ios::trunc) << block;
    }
};

TEST_F(BoardConsoleSources, TheCardsAndTunersScreensClosedRightAfterTheirFirstFrameEndCleanly)
{
    CloseEachRightAfterItsFirstFrame({FID_MUSIC, FID_FM, FID_AM, FID_DMB});
}

TEST_F(BoardConsoleSources, TheDevicesScreensClosedRightAfterTheirFirstFrameEndCleanly)
{
    CloseEachRightAfterItsFirstFrame({FID_AUX, FID_IPOD, FID_DVD, FID_BLUETOOTH});
}
