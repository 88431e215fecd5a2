/*
 * Builds a source model's request flags and passes requests and releases to the model center's
 * source routing, doing nothing without a center or a model.
 */
#include "Source/ui/SourceRequest.h"

#include "Source/base/ModelCodes.h"
#include "Source/base/SourceModelCodes.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/SourceModel.h"

DWORD SourceRequestFlags(const IxSourceModel* model)
{
    DWORD flags = model->HasVideoLayout() ? MRF_VIDEO : MRF_TAKEVIDEO;
    // Silent models get no audio route; only the SMS_SILENT bit decides it.
    if ((model->GetStatus() & SMS_SILENT) == 0)
        flags |= MRF_AUDIO;
    return flags;
}

void RequestCenterSource(IxModel* model, DWORD flags, int zone)
{
    if (IxModelCenter* center = IxModelCenter::GetInstance(); center && model)
        center->Sources().RequestSource(model, flags, zone);
}

void ReleaseCenterSource(IxModel* model, DWORD flags, int zone)
{
    if (IxModelCenter* center = IxModelCenter::GetInstance(); center && model)
        center->Sources().ReleaseSource(model, flags, zone);
}
