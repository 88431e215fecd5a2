// The title bars of the device sources:
// - COSDAuxView (5301): the AUX title picture and "AUX IN".
// - COSDBluetoothView (5361): the Bluetooth title picture and "Bluetooth
//   Music" while the phone streams its music, else "Bluetooth Phone"; the
//   skip keys step the phone's tracks and the play key plays or pauses it,
//   only while the phone's audio link is up.
// - COSDCameraView (10058, 10060): the camera's model held, nothing shown
//   (the page has no area).
// Each takes its model when it is first built (the AUX input's and the
// cameras' through their get-or-create) and keeps it after. User-interface
// thread only.
#pragma once

#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/base/ModelCodes.h"
#include "Source/screens/overlays/OSDBarParts.h"
#include "Source/ui/SourceSheet.h"

class AuxModel;

class COSDAuxView : public COSDSourceView {
public:
    // The model (null: the AUX input's) is held until the bar goes.
    explicit COSDAuxView(IxSourceModel* model = nullptr) : COSDSourceView(model) {}
    void BuildChildren() override;
};

class COSDBluetoothView : public COSDSourceView {
public:
    // The Bluetooth model's reference (null: the unit's, taken when the bar
    // is first built) passes to the bar.
    explicit COSDBluetoothView(AuxModel* device = nullptr);
    ~COSDBluetoothView() override;

    void BuildChildren() override;
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    AuxModel* GetDevice() const { return m_pDevice; }

private:
    // "Bluetooth Music" or "Bluetooth Phone" as the phone's audio stands.
    void ShowAudioLabel();
    BOOL LinkUp() const;
    BOOL OnSourceKey(int code, int kind);

    IxRef<AuxModel> m_pDevice;
    IxListenScope m_keys; // the keys and the device, from attach to detach
};

class COSDCameraView : public COSDSourceView {
public:
    // camera: the camera's model id (MODELID_CAMERA1 the front camera, else
    // the rear); the model (null: that camera's) is held until the page
    // goes.
    explicit COSDCameraView(ModelId camera, IxSourceModel* model = nullptr) : COSDSourceView(model), m_nCamera(camera)
    {
    }
    void BuildChildren() override;

private:
    const ModelId m_nCamera;
};
