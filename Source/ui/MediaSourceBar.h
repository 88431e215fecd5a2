// The storage chooser of the file media screens (movie, music, photo): big
// buttons for the navigation SD card, the media SD card and the USB disk
// over a near-black screen, and a close button. A storage button is lit
// (selected) while its storage is mounted and greyed out while it is
// absent; the storage the media model plays from is marked current. A
// choice of the media SD card or the USB disk is queued as
// ACMD_STORAGECHOSEN with the device number, and the bar removes its own
// layer; the media screen switches its model. User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/ui/StatusCodes.h"
#include "platform/base/Types.h"

class IxModel;
class IxTargetStorage;

class CMediaSourceBar : public IxView {
public:
    // The media model is held (a reference) until the bar goes; its
    // storages (which live as long as it) tell its target storage.
    CMediaSourceBar(IxModel* model, const IxTargetStorage* storages);
    ~CMediaSourceBar() override;
    CMediaSourceBar(const CMediaSourceBar&) = delete;
    CMediaSourceBar& operator=(const CMediaSourceBar&) = delete;

    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    // The buttons from the storages' states and the model's target storage.
    void Refresh();
    BOOL IsListening() const { return m_listen.IsListening(); }

    // The near-black fill behind the buttons.
    static constexpr COLORREF kFill = 524288;

private:
    void Choose(int chosen, int other, int device);

    IxRef<IxModel> m_pModel;
    const IxTargetStorage* m_pStorages;
    IxListenScope m_listen; // its buttons and device events, from attach to detach
};
