// The control strips of the dual-zone screen, one page each (465 x 67 at
// the bottom of the screen):
// - CDualZoneAUXPanel: the AUX input's strip: the AUX input model plays in
//   the second zone while it shows; it has no children and no page of its
//   own.
// - CDualZoneDVDPanel: the disc: the DVD model played in the second zone,
//   its search keys sent to the deck, the zone's hard keys on its buttons.
// - CDualZoneMediaPanel: multimedia: the movie model played in the second
//   zone, with the second zone's hard keys mapped onto its buttons.
// - CDualZoneOffPage: the second zone off: while it shows, the bare source
//   holds the zone's audio and video, so the zone plays nothing.
// - CDualZoneBroadcastStrip: DMB/DAB: one radio panel for each
//   (CDualZoneDMBView, CDualZoneDABView), the DAB one shown when DAB is the
//   broadcast the zones play; the shown panel plays its model in the second
//   zone, its two buttons and the zone's seek keys step the channels.
// - CDualZoneIpodStrip: the iPod: a music panel and a video panel
//   (CDualZoneIpodMusicPanel, CDualZoneIpodVideoPanel) over the iPod's
//   music model, their keys sent to the iPod as its commands; the music
//   panel has the screen show its messages, the video panel shows them
//   itself.
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/models/Model.h"
#include "Source/ui/MediaSheet.h"
#include "Source/ui/RadioViewVariants.h"
#include "Source/ui/SourceSheet.h"

#include <initializer_list>
#include <span>

// The second zone's hard keys a strip hears while it shows, with the
// strip's own extra codes: the strip's scope follows its attach and detach.
void HearZoneKeys(IxListenScope& keys, std::initializer_list<IxListenScope::Row> extra = {});

// The button a hard key of the second zone stands for on a strip (0 none):
// the left keys search, the seek keys step, the play key plays or pauses by
// whether the source plays. kinds: the key kinds the strip takes; the play
// key counts only as a short press.
int ZoneKeyButton(int code, int kind, std::span<const int> kinds, BOOL playing);

class CDualZoneAUXPanel : public CZoneSourcePanel {
public:
    // model: the AUX input's model (null: the panel takes it when built).
    CDualZoneAUXPanel(int zone, IxSourceModel* model) : CZoneSourcePanel(zone, model) {}
    int OnCreate(const IxElementParams* params) override;
};

class CDualZoneDVDPanel : public CZoneSourcePanel {
public:
    CDualZoneDVDPanel(int zone, IxSourceModel* model);

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    int OnCreate(const IxElementParams* params) override;

    // The button a hard key of the second zone stands for (0 none).
    int KeyButton(int code, int kind) const;

private:
    IxListenScope m_keys;
};

class CDualZoneMediaPanel : public CZoneMediaView {
public:
    // The model's reference passes to the panel.
    CDualZoneMediaPanel(int zone, MMediaModel* model);

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    int OnCreate(const IxElementParams* params) override;
    // Mode 13 skips at once to the next file.
    void ChangeMode(int message, LPARAM parameter) override;

    // The button a hard key of the second zone stands for (0 none).
    int KeyButton(int code, int kind) const;

private:
    IxListenScope m_keys;
};

class CDualZoneOffPage : public IxView {
public:
    CDualZoneOffPage();

    LRESULT OnEvent(int code, LPARAM param) override;

private:
    IxRef<IxModel> m_pModel;
    BOOL m_bHolding = FALSE;
};

// The dual-zone screen's picture of that name (in the "etc" folder).
IxString DualZonePicture(const WCHAR* file);

// Shows the strips' message (MVG_CONNECTION: no iPod; MVG_EMPTY: no
// playable file) as a popup over the owner; other values show nothing.
void ShowDualZoneMessage(IxElement* owner, LPARAM message);

// A radio panel of the broadcast strip: made without a model, it takes the
// DMB or DAB model when it is first shown. While it shows, the second zone
// plays its model (tuned again on entering); its buttons and the zone's
// seek keys step to the channel before (3740) and after (3741).
class CDualZoneBroadcastView : public CZoneRadioView {
public:
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    int OnCreate(const IxElementParams* params) override;
    // The zone's audio and video, without telling the shell of a screen.
    void TakeSource() override;
    // Without a channel stored (never scanned) the strip says so where the
    // channel's name stands: the seek keys have nothing to step to.
    void ShowStationName(int frequency) override;

    // The channel button a key of the second zone stands for (0 none).
    static int KeyButton(int code, int kind);

protected:
    CDualZoneBroadcastView(int zone, bool dmb);

private:
    const bool m_bDmb;
    IxListenScope m_keys;
};

class CDualZoneDMBView : public CDualZoneBroadcastView {
public:
    explicit CDualZoneDMBView(int zone) : CDualZoneBroadcastView(zone, true) {}
};

class CDualZoneDABView : public CDualZoneBroadcastView {
public:
    explicit CDualZoneDABView(int zone) : CDualZoneBroadcastView(zone, false) {}
};

// The DMB/DAB strip: the DMB panel, or the DAB panel when DAB is what the
// second zone plays or, failing a broadcast there, what the main zone
// plays.
class CDualZoneBroadcastStrip : public IxFrameView {
public:
    int OnCreate(const IxElementParams* params) override;
    // The panel for the zones' owners.
    static int PanelFor(int mainOwner, int secondOwner);
};

// An iPod panel of the iPod strip: the iPod's music model played in the
// second zone (taken when the panel is first shown), started as the source
// screens start it; the iPod's keys become its commands.
class CDualZoneIpodPanel : public CZoneSourcePanel {
public:
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    int OnCreate(const IxElementParams* params) override;
    void StartSource() override { CModelSheet::StartSource(); }

    // The iPod command a code stands for (0 none).
    static int KeyCommand(int code, int kind);
    // The button the play key stands for (0 none).
    int KeyButton(int code, int kind) const;

protected:
    CDualZoneIpodPanel(int zone, IxSourceModel* model);
    // The strip's buttons over the panel's model.
    int CreateStrip(const IxElementParams* params);

private:
    IxListenScope m_keys;
};

class CDualZoneIpodMusicPanel : public CDualZoneIpodPanel {
public:
    CDualZoneIpodMusicPanel(int zone, IxSourceModel* model) : CDualZoneIpodPanel(zone, model) {}
    // No iPod and no playable file go to the screen.
    int MessagePanel(int code) override;
};

class CDualZoneIpodVideoPanel : public CDualZoneIpodPanel {
public:
    CDualZoneIpodVideoPanel(int zone, IxSourceModel* model) : CDualZoneIpodPanel(zone, model) {}
    int OnCreate(const IxElementParams* params) override;
    // No iPod and no playable file shown over the panel.
    int MessagePanel(int code) override;
};

// The iPod strip: the video panel (FID_IPOD_VIDEO) or the music panel
// (FID_IPOD_MUSIC), chosen when the strip is built.
class CDualZoneIpodStrip : public IxFrameView {
public:
    LRESULT OnEvent(int code, LPARAM param) override { return IxView::OnEvent(code, param); }
    int ActionIsInvoked(int, int, LPARAM) override { return 0; }
    int OnCreate(const IxElementParams* params) override;
    // The panel for the zones' owners: the main zone's iPod source, else the
    // music panel when the iPod screens prefer music and the second zone
    // does not play the iPod's films.
    static int PanelFor(int mainOwner, int secondOwner, BOOL preferMusic);
};
