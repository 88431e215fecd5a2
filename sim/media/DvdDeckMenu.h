// The simulated DVD deck's menu and streams, with a DVD-Video disc in.
//
// The menu (the disc's "menu" and "button" lines): 0x08 0x31 1 shows the
// root menu, 2 the title menu (both the disc's one menu), 0 leaves it; the
// deck tells its button count (0x04 0 N) and the menu shown (0x31), and
// answers 0x0C 0x04 1 (the count) and 0x0C 0x04 2 n (button n's rectangle:
// x1, x2, y1, y2 in the deck's 720 x 480, 16 bits each, high byte first).
// While the menu shows, the title stands still, the cursor keys (0x10 left,
// 0x11 right, 0x12 up, 0x13 down) move the highlight to the nearest button
// that way, and 0x14 or 0x16 0 1 n plays the button's title from its first
// chapter, the menu gone. A disc without a menu keeps and echoes 0x31 as
// any other deck setting.
//
// The streams of the title that plays (its "audio", "subtitle" and
// "angles" lines): 0x0C 0x32, 0x33, 0x34 (any stream number; 255 asks for
// all) answer the current stream and the count, with the language's two
// letters (audio: its format's and channel layout's places, and 0; a
// subtitle's current 0 is none shown); 0x08 0x32, 0x33, 0x34 n choose one
// and are answered the same way. A new title starts with its first audio
// stream, no subtitle and its first angle.
#pragma once

#include "sim/media/DvdDeckCore.h"

#include <cstddef>
#include <string>

namespace sim {

class CDvdDeckMenu {
public:
    explicit CDvdDeckMenu(DvdDeckCore& deck) : m_deck(deck) {}
    CDvdDeckMenu(const CDvdDeckMenu&) = delete;
    CDvdDeckMenu& operator=(const CDvdDeckMenu&) = delete;

    // A menu or stream command, or query; false when the frame is not
    // theirs.
    bool TakeControl(const DvdHostFrame& frame);
    bool TakeQuery(const DvdHostFrame& frame);
    // A disc loaded: no menu, its first streams.
    void Reset();
    bool Showing() const { return m_menu != 0; }
    // A new title starts with its own first streams.
    void KeepStreams();
    // ", menu title, button 2 of 3, audio 1/2 en ac3 2ch, subtitle 0/1, angle 1/1".
    std::string Text() const;
    // The menu's still picture and its button, as the output carries them.
    DvdDeckOutput Output() const;

private:
    // The streams chosen of the title that plays.
    struct StreamChoice {
        std::size_t item = static_cast<std::size_t>(-1); // the title they belong to
        int audio = 1;
        int subtitle = 0; // 0: none shown
        int angle = 1;
    };

    bool HasMenu() const;
    void Show(BYTE mode);
    // The menu gone; resume: what played before it plays on.
    void Leave(bool resume);
    void MoveHighlight(BYTE key);
    // The menu's button (1-based) chosen: its title plays.
    void ChooseButton(int button);
    // The title that plays (null: none, or not a DVD).
    const DvdTitle* PlayingTitle() const;
    StreamChoice Streams() const;
    // Chooses stream n of the command's kind (0x32, 0x33, 0x34) when the
    // title has it, then tells the stream's information.
    void ChooseStream(BYTE command, int n);
    void SendStream(BYTE command);

    DvdDeckCore& m_deck;
    BYTE m_menu = 0;            // the menu shown: 0 none, 1 the root menu, 2 the title menu
    int m_button = 1;           // the button selected in it
    bool m_menuResumes = false; // the disc played when the menu came
    StreamChoice m_streams;
};

} // namespace sim
