/*
 * Carries out the CNaviLife steps that touch only its own fields and the kernel. These are
 * counting restarts, holding and dropping the model with its subscription, and turning the mode
 * into the screens' state number.
 */
#include "Source/shell/NaviLife.h"

#include "Lib_cpp/kernel/Kernel.h"
#include "Source/shell/NaviModelLink.h"

#include <utility>

bool CNaviLife::CountRestart()
{
    // At the limit nothing is counted: with nRetryLimit 3, three restarts pass and the fourth is
    // refused.
    if (nRestartCount >= nRetryLimit)
        return false;
    ++nRestartCount;
    return true;
}

void CNaviLife::Hold(CNaviModelLink* model, IxReceiver* receiver)
{
    pModel = IxRef<CNaviModelLink>::Share(model);
    if (IxKernel* kernel = IxGetKernel())
        kernel->Subscribe(model->GetModelId(), receiver);
}

void CNaviLife::Drop(IxReceiver* receiver)
{
    // Moving the model out first leaves pModel empty even without a kernel. The local copy keeps
    // the model alive until it has been unsubscribed.
    const IxRef<CNaviModelLink> model = std::move(pModel);
    if (!model)
        return;
    if (IxKernel* kernel = IxGetKernel())
        kernel->Unsubscribe(model->GetModelId(), receiver);
}

int CNaviLife::ShellState(int fidNavi, int activity) const
{
    switch (nMode) {
    case NAVI_NONE:
    case NAVI_DESTROY:
    case NAVI_STARTABLE:
        return 0;
    case NAVI_LAUNCHING:
    case NAVI_LAUNCHED:
        return 1;
    // NAVI_READY and any mode without a name land here.
    default:
        if (fidNavi < 1)
            return 4;
        return activity == 0 ? 2 : 3;
    }
}
