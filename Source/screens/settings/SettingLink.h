// A settings screen's hold on the setting model and its listener for the
// screen's actions: the model's reference is taken once (given, or the
// settings model found when the screen is built) and released with the
// link; the listener is added while the screen is attached. A screen that
// keeps nothing in the record uses the listener alone.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Types.h"

#include <vector>

class CSettingModel;
class IxReceiver;

class CSettingLink {
public:
    // heard: the action words listened to; model: a reference the link
    // takes (null: none until TakeModel).
    explicit CSettingLink(std::vector<DWORD> heard, CSettingModel* model = nullptr);
    // Stops listening (its scope) and releases the model.
    ~CSettingLink();
    CSettingLink(const CSettingLink&) = delete;
    CSettingLink& operator=(const CSettingLink&) = delete;

    // Takes the settings model when the link has none.
    void TakeModel();
    // Adds the receiver's listener (once).
    void Listen(IxReceiver* receiver);
    void StopListening();
    // Writes the setting record (nothing without the model).
    void SaveRecord() const;

    CSettingModel* Model() const { return m_pModel; }
    // The setting record; null without the model.
    BYTE* Status() const;

private:
    IxListenScope m_listen; // the screen's actions, while it is attached
    IxRef<CSettingModel> m_pModel;
};
