/*
 * Implements the on-screen display and picture-in-picture radio views, both over CRadioView on the
 * main zone. The display view mirrors the model's tuning and scanning state into the sheet's
 * indicator events. It sets both indicators from the model on attach and clears both on detach. In
 * between, it follows the model's notifications and the tune-start key. Every event and action
 * then still reaches CRadioView, except resume and pause.
 */
#include "Source/ui/RadioViewVariants.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/RadioModel.h"

CRadioOSDView::CRadioOSDView(RadioModel* model) : CRadioView(ZONE_MAIN, model)
{
    m_nVideoTarget = 0;
    m_nEnteredEvent = IXA_PIPVIEWENTERED;
    m_dwSourceKind = MRF_AUDIO;
}

LRESULT CRadioOSDView::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        m_bShownOnce = TRUE;
        PostSearchEvents(TRUE);
        break;
    case IXEV_DETACHED:
        PostSearchEvents(FALSE);
        break;
    case IXEV_RESUMED:
    case IXEV_PAUSED:
        // The display comes and goes over a screen that keeps the source.
        return IxSheet::OnEvent(code, param);
    default:
        break;
    }
    return CRadioView::OnEvent(code, param);
}

void CRadioOSDView::PostSearchEvents(BOOL attached)
{
    RadioModel* model = GetModel();
    // Both indicators are lowered when detached or without a model, whatever the model's state.
    PostIndicatorEvent(RVI_SCANNING, attached && model && model->IsScanning());
    PostIndicatorEvent(RVI_TUNING, attached && model && model->IsTuning());
}

int CRadioOSDView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    RadioModel* model = GetModel();
    if (model && code == IxActionId(static_cast<DWORD>(model->GetModelId()))) {
        // Notifications arrive under the model's own action id; the kind following RN_SCANEND also
        // ends a scan.
        if (kind == RN_TUNED)
            PostIndicatorEvent(RVI_TUNING, FALSE);
        else if (kind == RN_SCANCOUNT)
            PostIndicatorEvent(RVI_SCANNING, TRUE);
        else if (kind == RN_SCANEND || kind == RN_SCANEND + 1)
            PostIndicatorEvent(RVI_SCANNING, FALSE);
    } else if (code == RKE_TUNESTART && kind == AEV_DEFAULT) {
        PostIndicatorEvent(RVI_TUNING, TRUE);
    }
    return CRadioView::ActionIsInvoked(code, kind, param);
}

CRadioPIPView::CRadioPIPView(RadioModel* model) : CRadioView(ZONE_MAIN, model)
{
    m_nEnteredEvent = IXA_PIPVIEWENTERED;
}
