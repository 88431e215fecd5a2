// The Bluetooth audio picture-in-picture screen (page 5361 of the PIP
// layer): beside the navigation map, whether the phone's music plays or
// stands ("블루투스 뮤직 동작 중 입니다." / "블루투스 뮤직 정지 중 입니다.", as
// the phone's audio stream reports it; another report keeps the line), its
// play/pause, previous, stop and next buttons and the button back to the
// Bluetooth screen.
//
// The buttons reach the phone only while its link is up (connected for its
// audio, no call active); the source keys press the button they stand for
// (a press sends one command, however long it is held) and show it pressed
// until let go, with the link down too. The keys act only while the layer
// may show: the Bluetooth screen that runs in full handles its own keys.
//
// The contents are built at each activation (the layer's pages are built
// when shown); the Bluetooth model, taken at the first build, stays with
// the screen. User-interface thread only.
#pragma once

#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/screens/overlays/OSDBarParts.h"
#include "Source/ui/SourceSheet.h"

class AuxModel;

class CBTMusicPIP : public CPIPSourceView {
public:
    // The message time of the device failure (code 8) and the refresh
    // interval.
    static constexpr int kMessageTime = 800;
    static constexpr int kRefreshMs = 500;

    // The Bluetooth model's reference (null: the unit's, taken at the first
    // build) passes to the screen.
    explicit CBTMusicPIP(AuxModel* device = nullptr);
    ~CBTMusicPIP() override;

    void BuildChildren() override;
    // Attach: the keys, the buttons and the model's notices are heard and
    // the state line is filled; detach: none of them any more.
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    // The device failure closes the screen after kMessageTime; the other
    // messages stay.
    int MessagePanel(int code) override;

    AuxModel* GetDevice() const { return m_pDevice; }
    // The state line from the phone's audio stream.
    void RefreshState();
    // The text of a stream state (null: the line keeps its text).
    static LPCWSTR StateText(int stream);

private:
    BOOL LinkUp() const;
    // A button's command to the phone (only while the link is up).
    void OnButton(int id);
    // A source key: the button it stands for pressed or let go; FALSE for
    // another action.
    BOOL OnSourceKey(int code, int kind);

    IxRef<AuxModel> m_pDevice;
    IxListenScope m_keys; // the keys and the device, from attach to detach
};
