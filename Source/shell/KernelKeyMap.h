// CKernelKeyMap: the kernel's external-key mapping, the on-screen button a
// hardware key shows pressed on the page on top, and the look-ups of the
// elements shown or enabled on the kernel frame.
//
// User-interface thread only.
#pragma once

#include "Source/base/ModelCodes.h"
#include "platform/base/Types.h"

class CKernelObj;
class IxElement;

class CKernelKeyMap {
public:
    explicit CKernelKeyMap(const CKernelObj& shell) : m_shell(shell) {}
    CKernelKeyMap(const CKernelKeyMap&) = delete;
    CKernelKeyMap& operator=(const CKernelKeyMap&) = delete;

    // The on-screen button a hardware key shows pressed; 0 for none.
    int MapKeyToButton(int key);
    BOOL IsElementShown(int id) const;
    BOOL IsElementEnabled(int id) const;

private:
    // The top page for the key mapping: through the colour-key layer to the
    // video frame's page; -1 when that has none.
    int KeyView() const;
    IxElement* FindById(int id) const;
    // The scan state of a tuner model: 1 tuning, 0 not, -1 the model is
    // missing.
    int TunerState(ModelId modelId) const;

    const CKernelObj& m_shell;
};
