// The steps that bring the running unit to the DMB screen with a channel
// on the air, through the board's console: the broadcasts ("dmb channels",
// two television services in Seoul), the mode popup's DMB button, the empty
// store's notice closed, and the channel scan, which finds the services
// and tunes the first. Mixed into a shell fixture (BoardShellFixture or one built on
// it).
#pragma once

#include "Source/base/ShellIds.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

template <class Fixture> class DmbShellSteps : public Fixture {
protected:
    using Fixture::Fixture;

    // Lets the unit run until done() holds: 60 s of its clock, then on
    // within the suites' limit of real time, as the board's threads answer
    // in real time (slowly on a loaded machine).
    bool Until(const std::function<bool()>& done)
    {
        for (int ms = 0; ms < 60000 && !done(); ms += 100)
            this->Run(100);
        return WaitUntil(
            [&] {
                if (done())
                    return true;
                this->Run(100);
                return false;
            },
            testwait::kLimit, std::chrono::milliseconds(10));
    }
    void Console(const std::vector<std::string>& words, int ms = 500)
    {
        const std::string reply = this->board->Run(words);
        EXPECT_EQ(reply.rfind("OK", 0), 0u) << reply;
        this->Run(ms);
    }
    void Tap(int x, int y, int ms = 1000) { Console({"tap", std::to_string(x), std::to_string(y)}, ms); }
    std::string BoardStatus() { return this->board->Run({"status"}); }
    bool StatusHas(const std::string& line) { return BoardStatus().find(line) != std::string::npos; }

    // The DMB screen, scanned, with KBS1's picture and sound; the
    // broadcasts as the board's channel file gives them (KBS1 first).
    void OpenDmbOnTheAir(const std::string& broadcasts = "region Seoul\nensemble 12\ntv 1 60 KBS1\ntv 2 55 MBC\n")
    {
        const std::string file = channels.Path() + "/channels.txt";
        std::ofstream(file) << broadcasts;
        Console({"dmb", "channels", file});
        // The source chooser, and its DMB button once it is up; touched
        // again only while the chooser still stands (under load a touch
        // can come before the chooser takes touches).
        Console({"key", "sw-mode"}, 500);
        ASSERT_TRUE(Until([&] { return this->frame->IsLayerShown(FID_MODEPOPUP) != nullptr; })) << BoardStatus();
        for (int i = 0; i < 5 && this->frame->IsLayerShown(FID_MODEPOPUP) && this->core->GetShownView() != FID_DMB; ++i)
            Tap(265, 172, 1000);
        ASSERT_TRUE(Until([&] { return this->core->GetShownView() == FID_DMB; })) << BoardStatus();
        // The empty store's notice, closed; then the scan button, touched
        // again only when nothing came of the touch before.
        ASSERT_TRUE(Until([&] { return this->frame->IsLayerShown(BDL_DMBNOCHANNEL) != nullptr; })) << BoardStatus();
        for (int i = 0; i < 5 && this->frame->IsLayerShown(BDL_DMBNOCHANNEL); ++i)
            Tap(400, 365);
        ASSERT_EQ(this->frame->IsLayerShown(BDL_DMBNOCHANNEL), nullptr);
        auto onAir = [&] { return StatusHas("dmb picture KBS1") && StatusHas("dmb sound KBS1"); };
        for (int i = 0; i < 3 && !onAir(); ++i) {
            if (StatusHas("not scanning"))
                Tap(661 + 70, 277 + 34);
            Until(onAir);
        }
        ASSERT_TRUE(onAir()) << BoardStatus();
    }

    TempFolder channels{"wren-dmbshell-channels"};
};
