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
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Source/models/Model.h"
#include "Source/ui/MediaSheet.h"
#include "Source/ui/SourceSheet.h"

#include <initializer_list>
#include <span>

// The second zone's hard keys a strip hears while it shows: it listens to
// them (and to the strip's own extra codes) from attach to detach.
class CZoneKeyListener {
public:
    explicit CZoneKeyListener(std::initializer_list<DWORD> extra = {});
    void Attach(IxReceiver* receiver);
    void Detach(IxReceiver* receiver);

private:
    BOOL m_bListening = FALSE;
    DWORD m_filter[12] = {};
};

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
    CZoneKeyListener m_keys;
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
    CZoneKeyListener m_keys;
};

class CDualZoneOffPage : public IxView {
public:
    CDualZoneOffPage();

    LRESULT OnEvent(int code, LPARAM param) override;

private:
    IxRef<IxModel> m_pModel;
    BOOL m_bHolding = FALSE;
};
