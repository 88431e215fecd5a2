#include "Source/models/ModelRegistry.h"

#include "Lib_cpp/core/Ref.h"
#include "Source/models/Model.h"

#include <algorithm>

namespace {

IxModel* ModelOf(IxListNode* node)
{
    return static_cast<IxModel*>(node);
}

} // namespace

ModelRegistry::~ModelRegistry()
{
    // Models that outlive the center leave its list behind, with the
    // reference it held.
    while (IxListNode* node = m_models.PopFront())
        (void)node;
}

void ModelRegistry::AddModel(IxModel* model)
{
    // The list's reference is the link itself; ReleaseAllModels takes it back.
    m_models.PushBack(IxRef<IxModel>::Share(model).Detach());
}

void ModelRegistry::ForgetModel(IxModel* model)
{
    if (m_models.IndexOf(model) < m_models.Count())
        m_models.Remove(model);
}

IxModel* ModelRegistry::FindModel(ModelId modelId) const
{
    for (IxListNode* node = m_models.Head(); node; node = node->m_pNext) {
        if (ModelOf(node)->GetModelId() == modelId)
            return ModelOf(node);
    }
    return nullptr;
}

void ModelRegistry::ReleaseAllModels()
{
    // Unlinked first, so that a model deleted by its release finds itself
    // out of the list.
    while (IxListNode* node = m_models.PopFront())
        IxRef<IxModel>::Adopt(ModelOf(node)).Reset();
}

int ModelRegistry::AskAllModels(int a, int b)
{
    for (IxListNode* node = m_models.Head(); node; node = node->m_pNext) {
        if (!ModelOf(node)->QueryAll(a, b))
            return 0;
    }
    return 1;
}

void ModelRegistry::TellAllModels(int device, int kind)
{
    for (IxListNode* node = m_models.Head(); node; node = node->m_pNext)
        ModelOf(node)->DeviceStateIsChanged(device, kind);
}

BOOL ModelRegistry::PollValue(BOOL always, int* value)
{
    int highest = m_nPollBase;
    for (IxListNode* node = m_models.Head(); node; node = node->m_pNext)
        highest = std::max(highest, ModelOf(node)->PolledValue());
    *value = highest;
    if (!always && highest == m_nLastPolled)
        return FALSE;
    m_nLastPolled = highest;
    return TRUE;
}
