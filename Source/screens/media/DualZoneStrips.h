// The control strips of the dual-zone screen, one page each (465 x 67 at
// the bottom of the screen):
// - CDualZoneAUXPanel: the AUX input's strip; it has no children and no
//   page of its own.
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

class CDualZoneAUXPanel : public CZoneSourcePanel {
public:
    // model: the AUX input's model (null: none yet).
    CDualZoneAUXPanel(int zone, IxSourceModel* model) : CZoneSourcePanel(zone, model) {}
    int OnCreate(const IxElementParams* params) override;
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
    BOOL m_bKeysHeard = FALSE;
    DWORD m_keyFilter[8] = {};
};

class CDualZoneOffPage : public IxView {
public:
    CDualZoneOffPage();

    LRESULT OnEvent(int code, LPARAM param) override;

private:
    IxRef<IxModel> m_pModel;
    BOOL m_bHolding = FALSE;
};
