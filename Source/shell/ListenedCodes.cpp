/*
 * Keeps the codes the view center's element listens to. These are a fixed zero-ended filter built
 * once from ViewCenter::Routes(), an extra list of codes compared on their low 16 bits, and device
 * events by subscription. Codes must be added before Listen, which zero-ends and registers the
 * list; StopListening removes what Listen registered.
 */
#include "Source/shell/ListenedCodes.h"

#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/frame/KernelFrame.h"
#include "Lib_cpp/kernel/ActionRouter.h"
#include "Source/shell/ViewCenter.h"

#include <new>

namespace {

constexpr DWORD ListenedCodesRow(int code)
{
    // For example, 0x00021234 becomes 0x00001234.
    return static_cast<DWORD>(code) & 0xFFFF; // kind 0: any kind
}

// The hidden windowless control whose id is a listened code.
class CListenedControl : public IxElement {
public:
    void Draw(IxPaintRecord*) override {}
};

} // namespace

const DWORD* CListenedCodes::FixedFilter()
{
    // Built on the first call and kept for the program's life, so the returned pointer stays
    // valid. IsInFixedFilter stops at the first 0 row, so the filter must end with one.
    static const std::vector<DWORD> filter = BuildActionFilter(ViewCenter::Routes());
    return filter.data();
}

BOOL CListenedCodes::IsInFixedFilter(int code)
{
    for (const DWORD* row = FixedFilter(); *row; ++row) {
        if (static_cast<int>(*row & 0xFFFF) == (code & 0xFFFF))
            return TRUE;
    }
    return FALSE;
}

BOOL CListenedCodes::AddListenedCode(int code)
{
    // Rows may not change while they are registered.
    if (m_bListenedRegistered || code == 0 || IsInFixedFilter(code))
        return FALSE;
    // Duplicates are found on the low 16 bits, matching how rows are stored, so two codes
    // differing only in their high word count as one.
    for (int i = 0; i < m_listened.Count(); ++i) {
        if (static_cast<int>(m_listened[i] & 0xFFFF) == (code & 0xFFFF))
            return FALSE;
    }
    return m_listened.Add(ListenedCodesRow(code));
}

BOOL CListenedCodes::AddListenedControl(IxKernelFrame* frame, int id)
{
    if (!frame)
        return FALSE;
    auto* control = new (std::nothrow) CListenedControl;
    if (!control) {
        IxRecordError(IXERR_NOMEMORY);
        return FALSE;
    }
    IxElementParams params;
    params.Clear();
    params.Set(0, 0, 0, 0, id, IXF_HIDDEN);
    control->Create(&params);
    frame->AddChild(control);
    // TRUE once the control is added, whether or not its id joins the list; an id already heard,
    // or a list already registered, keeps it out.
    AddListenedCode(id);
    return TRUE;
}

void CListenedCodes::Listen(IxKernel* kernel)
{
    if (kernel) {
        kernel->AddListener(FixedFilter(), &m_listener);
        kernel->Subscribe(IXA_DEVICEEVENT, &m_listener);
        // The terminating 0 is appended only here, and only when the list has rows and the append
        // succeeds. From then on AddListenedCode refuses every code.
        if (m_listened.Count() > 0 && m_listened.Add(0)) {
            m_bListenedRegistered = TRUE;
            kernel->AddListener(m_listened.Data(), &m_listener);
        }
    }
    // Set even when there is no kernel and nothing was registered.
    m_bListening = TRUE;
}

void CListenedCodes::StopListening(IxKernel* kernel)
{
    if (kernel) {
        kernel->RemoveListener(FixedFilter(), &m_listener);
        // The list is removed only if Listen actually registered it.
        if (m_bListenedRegistered)
            kernel->RemoveListener(m_listened.Data(), &m_listener);
        kernel->Unsubscribe(IXA_DEVICEEVENT, &m_listener);
    }
    m_bListening = FALSE;
}
