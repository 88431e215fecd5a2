// A tour of every screen a running Wren shows, driven through the console
// tool as a person drives the unit: the 3D menu's main buttons and their
// sub-buttons, the pages of each screen, the engineering screen's access
// gesture, the screen savers, the colour-key cover, the rear camera, the
// navigation map, the switched-off screen and the layers the hard keys
// bring up. Each visit waits (bounded) for the view the unit names in its
// status instead of sleeping a fixed time; the views seen on the way are
// kept. Every look and touch goes through UnitRun.h's steps, which stop the
// tour at once when the unit has ended. Needs what UnitRun.h needs, and a card folder (MakeCard) holding the
// demo card's songs, movie and photos and the picture saver's photos.
#pragma once

#include "UnitRun.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace screentour {

using namespace unitrun;

// The 3D menu: the main buttons (navigation, broadcasting, multimedia,
// devices, settings) on their row, the sub-buttons in four columns (five
// for the settings), the title's buttons (AV off, display off, dual zone).
constexpr std::array<int, 5> kMainX{97, 242, 392, 535, 685};
constexpr int kMainY = 380;
constexpr std::array<int, 4> kFourX{237, 346, 454, 563};
constexpr std::array<int, 5> kFiveX{183, 292, 400, 509, 618};
constexpr int kSubY = 145;
constexpr std::array<int, 3> kTitleX{55, 160, 260};
constexpr int kTitleY = 30;
constexpr int kSettingsButton = 4;

// How long a visit waits for its view; the step between two looks.
constexpr auto kArrival = 5s;
constexpr auto kSaverArrival = 25s; // a screen saver comes after 10 s without a touch
constexpr auto kPoll = 50ms;

// One stop of the tour.
struct Visit {
    const char* name;  // what shows
    long view;         // the view the status names once it shows (0: any)
    const char* route; // how it is reached: steps separated by ';' (below)
    bool slow = false; // a screen saver: waits for the idle delay
};

// The steps of a route: "menu" (the 3D menu from wherever the unit is),
// "main N" and "sub N" (the menu's main button N, then the sub-button in
// column N of its row), "title N" (the menu's title button N), "pause MS",
// and any other words are a console command.
// The tour. The screens a sub-button names that are not built yet leave the
// unit on the menu (their views are not seen).
inline const std::vector<Visit>& Tour()
{
    static const std::vector<Visit> tour = {
        {"FM radio", FID_FM, "menu; main 1; sub 0"},
        // The access gesture: six touches on the radio's control page.
        {"engineering", FID_ENGINEERING, "tap 100 425; tap 740 65; tap 400 240; tap 630 360; tap 180 160; tap 450 55"},
        {"AM radio", FID_AM, "menu; main 1; sub 1"},
        // The control page's channel list button, touched off its centre.
        {"AM channels", FID_AM, "tap 700 225"},
        {"DMB", FID_DMB, "menu; main 1; sub 2"},
        {"DAB", FID_DAB, "menu; main 1; sub 3"},
        {"movie", FID_MOVIE, "menu; main 2; sub 0"},
        {"movie list", FID_MOVIE, "tap 731 243"},
        {"music", FID_MUSIC, "menu; main 2; sub 1"},
        {"music list", FID_MUSIC, "tap 731 243"},
        {"photo thumbnails", FID_PHOTO, "menu; main 2; sub 2"},
        {"photo list", FID_PHOTO, "tap 730 175"},
        // Back to the thumbnails, the first one.
        {"photo viewer", FID_PHOTO, "tap 731 38; pause 1000; tap 180 204"},
        // The viewer's close button (a first touch shows its panel when
        // hidden), then the thumbnails' mode button.
        {"DVD", FID_DVD, "tap 731 38; tap 731 38; menu; main 2; sub 3"},
        {"camera button", FID_CAMERA_FIRST, "menu; main 3; sub 0"},
        {"iPod", FID_IPOD, "menu; main 3; sub 1"},
        {"AUX", FID_AUX, "menu; main 3; sub 2"},
        {"Bluetooth", FID_BLUETOOTH, "menu; main 3; sub 3"},
        {"Bluetooth dial", FID_BLUETOOTH, "tap 730 108"},
        {"Bluetooth phonebook", FID_BLUETOOTH, "tap 730 175"},
        {"Bluetooth audio", FID_BLUETOOTH, "tap 730 243"},
        {"Bluetooth devices", FID_BLUETOOTH, "tap 730 311"},
        {"button light", FID_SET_BUTTONLIGHT, "menu; main 4; sub 0"},
        {"display", FID_SET_DISPLAY, "menu; main 4; sub 1"},
        {"display picture page", FID_SET_DISPLAY, "tap 316 271"},
        {"display saver page", FID_SET_DISPLAY, "tap 731 38; tap 484 271"},
        {"audio", FID_SET_AUDIO, "menu; main 4; sub 2"},
        {"audio balance", FID_SET_AUDIO, "tap 132 271"},
        {"audio equaliser", FID_SET_AUDIO, "tap 731 38; tap 266 271"},
        {"audio key sound", FID_SET_AUDIO, "tap 731 38; tap 400 271"},
        {"audio surround", FID_SET_AUDIO, "tap 731 38; tap 534 271"},
        {"system", FID_SET_SYSTEM, "menu; main 4; sub 3"},
        {"system cameras", FID_SET_SYSTEM, "tap 121 271"},
        {"system background", FID_SET_SYSTEM, "tap 731 38; tap 233 271"},
        {"system information", FID_SET_SYSTEM, "tap 731 38; tap 344 271"},
        {"system calendar", FID_SET_SYSTEM, "tap 731 38; tap 455 271"},
        {"system remote", FID_SET_SYSTEM, "tap 731 38; tap 566 271"},
        {"system key learning", FID_SET_SYSTEM, "tap 132 390"},
        {"DVD settings", FID_SET_DVD, "menu; main 4; sub 4"},
        // The savers, chosen on the display's saver page with its 10 s
        // delay, come after that long without a touch; then off again.
        {"spectrum saver", FID_SPECTRUMSAVER, "menu; main 4; sub 1; tap 484 271; tap 400 247; tap 597 38", true},
        {"picture saver", FID_PICTURESAVER, "tap 400 240; menu; main 4; sub 1; tap 484 271; tap 232 247; tap 597 38",
         true},
        {"savers off", FID_SET_DISPLAY, "tap 400 240; menu; main 4; sub 1; tap 484 271; tap 568 247"},
        {"dual zone", FID_DUALZONE, "menu; title 2"},
        {"colour-key cover", FID_COLORKEYCOVER, "menu; title 1"},
        {"volume popup", 0, "tap 400 240; menu; key vol-up; key vol-down"},
        {"rear camera", FID_CAMERAREADY, "reverse on"},
        {"navigation map", FID_NAVI, "reverse off; menu; main 0"},
        // The mode key's source chooser over the map (it closes by itself).
        {"source chooser", FID_MODEPOPUP, "key sw-mode"},
        // The hard keys last: the unit switched off and on, the tilt screen.
        {"switched off", FID_SCREENOFF, "key mute --hold 2500"},
        {"tilt screen", 0, "key mute; pause 1000; key tilt"},
    };
    return tour;
}

// What a visit found: whether its view showed, and VmRSS and its private
// part (kB) once it had.
struct Stop {
    const Visit* visit;
    bool arrived;
    long rssKb;
    long anonKb;
};

// Drives the unit round the tour; the views it saw are kept in views.
class Tourist {
public:
    explicit Tourist(pid_t pid) : m_pid(pid) {}

    // Polls the status until the view shows or the time is up; every view
    // seen meanwhile is kept.
    bool WaitFor(long view, std::chrono::steady_clock::duration limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const long now = Look();
            if (view == 0 ? now != 0 : now == view)
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(kPoll);
        }
    }
    long Look()
    {
        const long view = View();
        if (view != 0)
            views.insert(view);
        return view;
    }

    // The 3D menu from wherever the unit is: the title's button of the
    // radios, the media screens and the settings (a list or sub page's
    // back button sits where the mode button is, so a second or third touch
    // reaches the mode button or the settings' back to the menu), a touch on
    // the cover; else the mode key's source chooser to a radio and its mode
    // button.
    bool ToMenu()
    {
        for (int attempt = 0; attempt < 6; ++attempt) {
            const long view = Look();
            if (view == FID_GATE)
                return true;
            const bool settings = view >= FID_SET_FIRST && view <= FID_SET_LAST;
            if (view == FID_COLORKEYCOVER || view == FID_SPECTRUMSAVER || view == FID_PICTURESAVER) {
                Control("tap 400 240");
                WaitFor(0, kSettle);
                continue;
            }
            const bool titleButton = view == FID_FM || view == FID_AM || view == FID_MUSIC || view == FID_MOVIE
                || view == FID_PHOTO || settings;
            if (titleButton && attempt < 3) {
                Control("tap 731 38");
            } else {
                // A radio from the source chooser: FM and AM in turn (the
                // chooser changes nothing when the source chosen is the one
                // whose screen shows), AM when FM shows.
                m_chooserFm = view == FID_FM ? false : view == FID_AM ? true : !m_chooserFm;
                Control("key sw-mode");
                std::this_thread::sleep_for(600ms);
                Control(m_chooserFm ? "tap 130 172" : "tap 130 308");
                WaitFor(m_chooserFm ? FID_FM : FID_AM, 3s);
                Control("tap 731 38");
            }
            if (WaitFor(FID_GATE, kArrival))
                return true;
        }
        return false;
    }

    // Takes the route's steps.
    void Go(const std::string& route)
    {
        std::istringstream steps(route);
        std::string step;
        while (std::getline(steps, step, ';')) {
            step.erase(0, step.find_first_not_of(' '));
            Step(step);
        }
    }

    // Goes round the tour; the views seen in views, one stop per visit.
    std::vector<Stop> Round(const char* shots)
    {
        std::vector<Stop> stops;
        int number = 0;
        for (const Visit& visit : Tour()) {
            Go(visit.route);
            bool arrived = WaitFor(visit.view, visit.slow ? kSaverArrival : kArrival);
            if (!arrived && std::string(visit.route).rfind("menu", 0) == 0) {
                // Once more from the menu: a touch lost while the unit was
                // busy is not a screen missing.
                Go(visit.route);
                arrived = WaitFor(visit.view, kArrival);
            }
            if (std::getenv("WREN_MEMORY_TRACE"))
                std::fprintf(stderr, "%s: %s, view %ld\n", visit.name, arrived ? "shown" : "not shown", Look());
            // The screen's pictures are read and drawn by now (for the
            // figures: the brief run reads at once).
            if (!WrenBenchBrief())
                std::this_thread::sleep_for(kSettle);
            stops.push_back({&visit, arrived, StatusKb(m_pid, "VmRSS"), StatusKb(m_pid, "RssAnon")});
            if (shots) {
                char name[16];
                std::snprintf(name, sizeof name, "%02d", ++number);
                Control(std::string("screenshot ") + shots + "/" + name + ".png");
            }
        }
        return stops;
    }

    std::set<long> views;

private:
    void Step(const std::string& step)
    {
        std::istringstream words(step);
        std::string verb;
        int n = 0;
        words >> verb >> n;
        if (verb == "menu") {
            ToMenu();
        } else if (verb == "main") {
            Tap(kMainX.at(n), kMainY);
            m_five = n == kSettingsButton;
            // The row's sub-buttons fly in.
            std::this_thread::sleep_for(kSettle);
        } else if (verb == "sub") {
            Tap(m_five ? kFiveX.at(n) : kFourX.at(n), kSubY);
        } else if (verb == "title") {
            Tap(kTitleX.at(n), kTitleY);
        } else if (verb == "pause") {
            std::this_thread::sleep_for(std::chrono::milliseconds(n));
        } else {
            // A touch, key or board command: taken, and its page drawn,
            // before the next.
            Control(step);
            std::this_thread::sleep_for(kSettle);
        }
    }
    static void Tap(int x, int y) { Control("tap " + std::to_string(x) + " " + std::to_string(y)); }

    pid_t m_pid;
    bool m_five = false;
    bool m_chooserFm = false;
};

// The card the tour inserts: the demo card's files and, for the picture
// saver, its photos in "ScreenSaver"; made once, removed at the end.
inline const std::string& MakeCard()
{
    static const std::string card = [] {
        std::string path = (std::filesystem::temp_directory_path() / "wren-tour-card-XXXXXX").string();
        if (!mkdtemp(path.data()))
            std::abort();
        std::filesystem::copy(WREN_DEMO_CARD, path, std::filesystem::copy_options::recursive);
        std::filesystem::copy(std::filesystem::path(WREN_DEMO_CARD) / "Photo",
                              std::filesystem::path(path) / "ScreenSaver", std::filesystem::copy_options::recursive);
        return path;
    }();
    static const bool removal = std::atexit([] {
                                    std::error_code ignored;
                                    std::filesystem::remove_all(MakeCard(), ignored);
                                })
        == 0;
    (void)removal;
    return card;
}

} // namespace screentour
