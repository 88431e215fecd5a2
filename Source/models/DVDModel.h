// The DVD model (model id 8070, device 40): the disc player in the tilt
// unit, driven through the DVD bridge (IxDVDBridge). On top of the
// device-source model it opens the deck when it takes the source (open
// interval 0) and connects on an attach (60 s), browses a data disc's
// folders through the bridge's tree, has the bridge read the deck when its
// receive notifier (CDVDSendThread, the second sender) signals, turns the
// bridge's loader, eject and power reports into the tilt's actions, and
// posts the DVD detach action when it gives up its last resource or
// disconnects. Its video fills the screen (layout 1).
//
// User-interface thread only.
#pragma once

#include "Source/models/AuxModel.h"

namespace devices {
class IxDVDBridge;
class CDVDSendThread;
} // namespace devices

class IxDVDModel : public AuxModel {
public:
    // Takes the bridge and the notifier (either may be null; both deleted
    // with the model).
    IxDVDModel(devices::IxDVDBridge* bridge, devices::CDVDSendThread* notifier);
    ~IxDVDModel() override;

    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    DWORD TakeSource(DWORD* granted, DWORD flags, int zone) override;
    DWORD ReleaseSource(DWORD* granted, DWORD flags, int zone) override;
    void Reset() override;
    // Next (1) or previous (0) is the deck's own step through its titles,
    // chapters, tracks or files: a disc has no browse target to step on.
    BOOL RequestSkip(int direction) override;
    // A deck that stands (at the disc's end, or stopped) plays at once,
    // whatever the model's own state holds: a stop the deck told while the
    // model was not connected (ACC on, a restart) left it playing.
    int PlayCurrent() override;
    // The first text names the folder of the file the deck plays (the
    // folder the list shows may be another); before the deck's folder is
    // known, the list's.
    IxString GetInfoText(int which) const override;

    // The deck let go: nothing while the model holds a resource; else the
    // device is closed and the DVD detach action posted.
    void DisconnectDevice();
    // The deck lets go unless it is ready (a disc read): the shell's way
    // when the DVD screen is left without the disc playing.
    void DisconnectUnlessReady();
    // Brings the deck's video back for the zone; *out gets value in every
    // case.
    void RestoreVideo(int* out, int value, int zone);
    // The disc goes out: the second zone, when it plays the disc, is let go.
    void LeaveSecondZone();
    void EjectDisc();
    void CloseTray();
    // The language selection of the deck's first, second or third list,
    // and its code.
    void BeginLanguageSelect(int which);
    void SetLanguageCode(int which, int code);
    int GetLanguageCode(int which);
    // The bridge's status 87: 0 the loader, 1 the disc type, 2 the power
    // hold.
    int DiscStatus(int which) { return GetBridgeStatus(kDiscStatus, which); }
    // The deck's names of the file that plays (part 0 to 5: title,
    // artist, album and the rest); empty when there is none.
    IxString FileName(int part) const;
    // The folder the deck is in (null before the disc walk found it).
    CDataNode* GetDeckNode() const;
    devices::CDVDSendThread* GetNotifier() const { return m_pNotifier; }

protected:
    static constexpr int kDiscStatus = 87;
    // The DVD detach action (IXA_DEVICENOTICE, AEV_DETACH, device 40).
    void PostDetach() const { PostDeviceAction(AEV_DETACH); }
    int QueryTargetInfo(int code, XxTargetInfo* info) override;

private:
    BOOL IsNotifier(LPARAM sender) const;
    void OnDeckReport(int event);
    // Zone 0 taken while the DVD's video stands on zone 1 and no disc is
    // read: the deck must be opened again for the main screen.
    BOOL ReopensForMainZone(int zone);
    devices::IxDVDBridge* Bridge() const;

    devices::CDVDSendThread* m_pNotifier;
};

class CDVDModel : public IxDVDModel {
public:
    using IxDVDModel::IxDVDModel;
    // Posts the DVD detach action (at creation: no disc is known yet).
    void InvokeDetachAction();
};

// The model (get-or-create): found by id with one more reference, else made
// with a notify target, the DVD bridge, the receive notifier and the model,
// which then posts its detach action and starts the notifier; null when
// memory runs out (the last-error record then holds IXERR_NOMEMORY).
CDVDModel* GetDVDModel();
