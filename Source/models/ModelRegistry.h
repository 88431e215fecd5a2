// The model center's registry of models: every model joins the end of the
// list when it is made and leaves it when it is deleted. The list holds a
// reference of each model it links; the models are asked and told things
// in list order, and polled for the highest value they report.
#pragma once

#include "Lib_cpp/core/Containers.h"
#include "Source/base/ModelCodes.h"
#include "platform/base/Types.h"

class IxModel;

class ModelRegistry {
public:
    ModelRegistry() = default;
    ~ModelRegistry();
    ModelRegistry(const ModelRegistry&) = delete;
    ModelRegistry& operator=(const ModelRegistry&) = delete;

    // Links the model at the end of the list, which takes a reference (the
    // model's constructor calls it).
    void AddModel(IxModel* model);
    // Unlinks a model that is being deleted (the model's destructor calls it).
    void ForgetModel(IxModel* model);
    IxModel* FindModel(ModelId modelId) const;
    // The listed model of the id as the class its caller knows it by (the
    // caller includes that class); null when none is listed or the model is
    // of another class.
    template <class M> M* FindModelAs(ModelId modelId) const { return dynamic_cast<M*>(FindModel(modelId)); }
    int GetModelCount() const { return m_models.Count(); }
    // Drops the list's reference of every model (deleting those no one else
    // holds) and empties the list.
    void ReleaseAllModels();
    // 1 when every model agrees (QueryAll), else 0 at the first refusal.
    int AskAllModels(int a, int b);
    void TellAllModels(int device, int kind);

    // The least value a poll reports.
    void SetPollBase(int base) { m_nPollBase = base; }
    // Polls the models: *value becomes the highest value they report, at
    // least the base. TRUE when it is to be reported: always when told so,
    // else when it differs from the last one reported.
    BOOL PollValue(BOOL always, int* value);

private:
    IxList m_models;
    int m_nPollBase = 0;
    int m_nLastPolled = -1;
};
