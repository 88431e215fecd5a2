/*
 * GetNaviModel returns the navigation model from the model center. Otherwise it builds a link
 * owner, asks the factory stored by SetNaviLinkFactory for a link over it, and builds the model on
 * that link. The owner posts each link notice to its notify target under MLA_EXTAPPREPORT. It
 * answers the link's questions from the model center and the setting model.
 */
#include "Source/models/NaviModel.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/SettingModel.h"

#include <new>
#include <utility>

namespace {

// Stays null until SetNaviLinkFactory is called; while it is null, GetNaviModel cannot build a
// model.
NaviLinkFactory g_linkFactory = nullptr;

} // namespace

// ---------------------------------------------------------------------------
// CNaviModel

CNaviModel::CNaviModel(IxExtAppBridge* bridge)
    : ExtAppModel(MODELID_NAVI, bridge), m_listen{{MLA_EXTAPPREPORT, 0}, {IXA_BROADCASTMESSAGE, 0}}
{
    m_listen.Listen(this, TRUE);
}

CNaviModel::~CNaviModel() = default;

// ---------------------------------------------------------------------------
// CNaviLinkOwner

CNaviLinkOwner* CNaviLinkOwner::Create()
{
    auto target = IxMakeRef<IxNotifyTarget>(static_cast<WORD>(MLA_EXTAPPREPORT));
    return target ? new (std::nothrow) CNaviLinkOwner(std::move(target)) : nullptr;
}

CNaviLinkOwner::CNaviLinkOwner(IxRef<IxNotifyTarget> target) : m_pTarget(std::move(target)) {}

CNaviLinkOwner::~CNaviLinkOwner() = default;

int CNaviLinkOwner::Release()
{
    // Deletes itself when the count falls to zero or below.
    const int left = --m_nRef;
    if (left <= 0)
        delete this;
    return left;
}

void CNaviLinkOwner::OnLumoNotice(LumoNotice notice)
{
    m_pTarget->Post(static_cast<WORD>(notice), m_sender.Word());
}

BOOL CNaviLinkOwner::IsNaviEnabled() const
{
    const IxModelCenter* center = IxModelCenter::GetInstance();
    return !center || center->GetEnableWord(0) != 0;
}

BOOL CNaviLinkOwner::IsCallActive() const
{
    return FALSE;
}

BOOL CNaviLinkOwner::IsGuidanceAllowed() const
{
    // Without the setting model the guidance is not held back.
    const CSettingModel* setting = FindSettingModel();
    const BYTE* status = setting ? setting->GetStatus() : nullptr;
    return !status || SettingWord(status, SETTING_GUIDANCE) != 0;
}

// ---------------------------------------------------------------------------
// Get or create

void SetNaviLinkFactory(NaviLinkFactory factory)
{
    g_linkFactory = factory;
}

CNaviModel* GetNaviModel()
{
    if (IxModelCenter* center = IxModelCenter::GetInstance()) {
        if (IxModel* found = center->Models().FindModel(MODELID_NAVI)) {
            // An object of the id that is not a CNaviModel yields null and gets no reference.
            auto* model = dynamic_cast<CNaviModel*>(found);
            if (model)
                model->AddRef();
            return model;
        }
    }
    // Holds Create's reference for this call only: when no link is made, the owner goes with it on
    // return.
    auto owner = IxAdopt(CNaviLinkOwner::Create()); // the link takes its own reference
    IxExtAppBridge* link = owner && g_linkFactory ? g_linkFactory(owner) : nullptr;
    CNaviModel* model = link ? new (std::nothrow) CNaviModel(link) : nullptr;
    if (owner && model)
        owner->SetSender(link);
    if (!model) {
        // Reached when any step failed; deleting a null link does nothing, and every failure is
        // recorded as IXERR_NOMEMORY.
        delete link;
        IxRecordError(IXERR_NOMEMORY);
        return nullptr;
    }
    return model;
}
