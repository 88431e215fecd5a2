/*
 * Runs picture decodes on worker jobs and hands each result to the user-interface thread. An
 * IxImageRequest owns a reference-counted Shared block that its current IxImageJob also holds.
 * StartImageRequest abandons any earlier job and starts a new one. The job decodes, stores its
 * result, and FinishImageRequest moves the result into Shared and posts the request's weak handle;
 * TakeImageResult then collects it. A global counter with a manual-reset event lets WaitAll block
 * until no job runs. Helpers for event lists, a brush holder and selection pictures follow.
 */
#include "Lib_cpp/controls/ImageRequest.h"

#include "Lib_cpp/controls/Element.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/controls/PathImage.h"
#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Lock.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/ServiceCodes.h"
#include "platform/base/Error.h"
#include "platform/os/Sync.h"

#include <new>

namespace {

// The jobs' thread priority: the lowest, so that drawing and input come first.
constexpr int kJobPriority = 7;

class DefaultDecoder : public IxImageDecoder {
public:
    // Only IXLM_FITTED writes back what IxDecodedImage leaves in natural, which starts at the
    // requested size; failed allocation gives a null image.
    IxImage* Decode(LPCWSTR path, int* width, int* height, int loadMode) override
    {
        SIZE natural{*width, *height};
        auto* image = new (std::nothrow) IxDecodedImage(path, *width, *height, loadMode, &natural);
        if (loadMode == IXLM_FITTED) {
            *width = natural.cx;
            *height = natural.cy;
        }
        return image;
    }
};

// The running jobs, for WaitAll. Made on first use and never destroyed: a
// job may end while the program ends.
struct RunningJobs {
    IxLock lock;
    int count = 0;
    // Manual-reset and created signalled, because no job runs at first.
    HANDLE none = CreateEventW(nullptr, TRUE, TRUE, nullptr); // set while count is 0
};

RunningJobs& Jobs()
{
    static RunningJobs* jobs = new RunningJobs;
    return *jobs;
}

} // namespace

IxImageDecoder* IxImageDecoder::Default()
{
    static DefaultDecoder decoder;
    return &decoder;
}

// ---------------------------------------------------------------------------
// IxImageRequest

// What the request shares with its jobs: it lives while the request or any
// job holds a reference.
struct IxImageRequest::Shared {
    // Starts at 1 for the request itself; each job adds one.
    std::atomic<LONG> nRefs{1};
    IxLock lock;
    LPARAM ownerWord;           // the request's weak handle; 0 once it is destroyed
    IxImageJob* pJob = nullptr; // the current job
    IxImage* pResult = nullptr;
    // The decoder's two result words, copied from the job by FinishImageRequest.
    int words[2]{};
    WORD wNotifyId;
    IxImageDecoder* pDecoder;

    Shared(IxImageRequest* owner, WORD notifyId, IxImageDecoder* decoder)
        : ownerWord(IxWeakRef<IxImageRequest>(owner).Word()), wNotifyId(notifyId),
          pDecoder(decoder ? decoder : IxImageDecoder::Default())
    {
    }
    ~Shared()
    {
        if (pResult)
            pResult->Release();
    }
    void AddRef() { nRefs.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        // acq_rel lets the last releaser see every write made before the other releases, before it
        // deletes.
        if (nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    // With the lock held: the current job drops its result and is forgotten.
    void AbandonJob()
    {
        if (pJob)
            pJob->Abandon();
        pJob = nullptr;
    }
    void ReleaseResult()
    {
        if (pResult)
            pResult->Release();
        pResult = nullptr;
    }
};

// m_pShared is null when allocation fails, and every function below checks for that.
IxImageRequest::IxImageRequest(WORD notifyId, IxImageDecoder* decoder)
    : m_pShared(new (std::nothrow) Shared(this, notifyId, decoder))
{
}

IxImageRequest::~IxImageRequest()
{
    if (!m_pShared)
        return;
    {
        IxLockGuard hold(m_pShared->lock);
        m_pShared->AbandonJob();
        m_pShared->ReleaseResult();
        // Zeroing the handle under the lock means a job finishing later posts nothing; Shared
        // itself lives on until that job drops its reference.
        m_pShared->ownerWord = 0;
    }
    m_pShared->Release();
}

WORD IxImageRequest::GetNotifyId() const
{
    return m_pShared ? m_pShared->wNotifyId : 0;
}

BOOL IxImageRequest::HasJob() const
{
    if (!m_pShared)
        return FALSE;
    IxLockGuard hold(m_pShared->lock);
    return m_pShared->pJob != nullptr;
}

BOOL StartImageRequest(IxImageRequest* request, const IxString* path, int width, int height)
{
    if (!request || !request->m_pShared)
        return FALSE;
    IxImageRequest::Shared* shared = request->m_pShared;
    IxLockGuard hold(shared->lock);
    // A restart discards both the running job's result and any result not yet taken.
    shared->AbandonJob();
    shared->ReleaseResult();
    static const IxString kEmpty;
    auto* job = new (std::nothrow) IxImageJob(shared, path ? *path : kEmpty, width, height);
    if (!job) {
        IxRecordError(IXERR_NOMEMORY);
        return FALSE;
    }
    if (!job->Start(kJobPriority)) {
        // The destructor of the unstarted job gives back its Shared reference and its running
        // count.
        delete job;
        return FALSE;
    }
    // The job cannot finish before the lock is let go, so it is still alive.
    shared->pJob = job;
    return TRUE;
}

// On the worker: takes the job's result when it is still the current job and
// announces it. The request may be gone already: then nothing is posted.
static void FinishImageRequest(IxImageRequest::Shared* shared, IxImageJob* job)
{
    IxLockGuard hold(shared->lock);
    // A job that is no longer current (abandoned or replaced) keeps its result, and its destructor
    // releases it.
    if (shared->pJob != job)
        return;
    shared->ReleaseResult();
    shared->pResult = job->TakeResult(shared->words);
    shared->pJob = nullptr;
    if (shared->ownerWord)
        IxPostEvent(shared->wNotifyId, AEV_DEFAULT, shared->ownerWord);
}

IxImage* TakeImageResult(IxImageRequest* request, int* words)
{
    if (!request || !request->m_pShared)
        return nullptr;
    IxLockGuard hold(request->m_pShared->lock);
    // Words are copied even when there is no result to hand over.
    if (words) {
        words[0] = request->m_pShared->words[0];
        words[1] = request->m_pShared->words[1];
    }
    IxImage* image = request->m_pShared->pResult;
    request->m_pShared->pResult = nullptr;
    return image;
}

void CancelRequest(IxImageRequest* request)
{
    if (!request)
        return;
    if (request->m_pShared) {
        IxLockGuard hold(request->m_pShared->lock);
        request->m_pShared->AbandonJob();
        request->m_pShared->ReleaseResult();
    }
    // The request turns inactive even when it has no Shared block.
    request->m_bActive = FALSE;
}

void ActivateRequest(IxImageRequest* request)
{
    if (request)
        request->m_bActive = TRUE;
}

// ---------------------------------------------------------------------------
// IxImageJob

IxImageJob::IxImageJob(IxImageRequest::Shared* request, const IxString& path, int width, int height)
    : m_pRequest(request), m_path(path), m_nWidth(width), m_nHeight(height)
{
    m_pRequest->AddRef();
    RunningJobs& jobs = Jobs();
    IxLockGuard hold(jobs.lock);
    // The first running job resets the event so that WaitAll blocks.
    if (jobs.count++ == 0)
        ResetEvent(jobs.none);
}

IxImageJob::~IxImageJob()
{
    if (m_pResult)
        m_pResult->Release();
    m_pRequest->Release();
    RunningJobs& jobs = Jobs();
    IxLockGuard hold(jobs.lock);
    // The last job to end signals the event.
    if (--jobs.count == 0)
        SetEvent(jobs.none);
}

void IxImageJob::Abandon()
{
    IxLockGuard hold(m_lock);
    m_bAbandoned = TRUE;
    if (m_pResult)
        m_pResult->Release();
    m_pResult = nullptr;
}

IxImage* IxImageJob::TakeResult(int* words)
{
    IxLockGuard hold(m_lock);
    words[0] = m_nWidth;
    words[1] = m_nHeight;
    IxImage* image = m_pResult;
    m_pResult = nullptr;
    return image;
}

DWORD IxImageJob::Execute()
{
    {
        IxLockGuard hold(m_lock);
        // A job abandoned before it started decodes nothing.
        if (m_bAbandoned)
            return 0;
    }
    // The decoder writes its two result words over the width and height;
    // nobody else reads them before FinishImageRequest.
    int width = m_nWidth;
    int height = m_nHeight;
    IxImage* image = m_pRequest->pDecoder->Decode(m_path.Text(), &width, &height, IXLM_FITTED);
    BOOL keep;
    {
        IxLockGuard hold(m_lock);
        keep = !m_bAbandoned;
        // A job abandoned during the decode drops the image.
        if (!keep && image) {
            image->Release();
            image = nullptr;
        }
        m_pResult = image;
        m_nWidth = width;
        m_nHeight = height;
    }
    // Called after the job lock is let go: FinishImageRequest takes the Shared lock and then the
    // job lock, which is the same order AbandonJob uses under the Shared lock.
    if (keep)
        FinishImageRequest(m_pRequest, this);
    return 0;
}

BOOL IxImageJob::WaitAll(DWORD timeoutMs)
{
    // TRUE only when no job is running, or the last one ends within timeoutMs.
    return WaitForSingleObject(Jobs().none, timeoutMs) == WAIT_OBJECT_0;
}

int IxImageJob::RunningCount()
{
    RunningJobs& jobs = Jobs();
    IxLockGuard hold(jobs.lock);
    return jobs.count;
}

// ---------------------------------------------------------------------------
// Utilities

void SubscribeEventList(IxElement* view, const DWORD* list)
{
    IxKernel* kernel = IxGetKernel();
    if (!kernel || !view || !list)
        return;
    // The list ends at a zero entry; only the low 16 bits of each entry are used as the event id.
    for (; *list; ++list)
        kernel->Subscribe(static_cast<SHORT>(*list & 0xFFFF), view);
}

void UnsubscribeEventList(IxElement* view, const DWORD* list)
{
    IxKernel* kernel = IxGetKernel();
    if (!kernel || !view || !list)
        return;
    for (; *list; ++list)
        kernel->Unsubscribe(static_cast<SHORT>(*list & 0xFFFF), view);
}

BOOL MatchesEventList(const DWORD* list, int id, int code)
{
    return IxMatchesFilter(list, IxActionWord(id, code));
}

IxBrushHolder::~IxBrushHolder()
{
    if (hBrush)
        DeleteObject(hBrush);
}

BOOL CreateBrushHolder(IxBrushHolder* holder, COLORREF color)
{
    if (!holder)
        return FALSE;
    HBRUSH brush = CreateSolidBrush(color);
    if (!brush) {
        IxRecordError(IXERR_LOADBITMAP);
        return FALSE;
    }
    // The old brush is deleted only once the new one exists, so a failure keeps the old brush.
    if (holder->hBrush)
        DeleteObject(holder->hBrush);
    holder->hBrush = brush;
    return TRUE;
}

BOOL ShowSelectionPicture(IxView* row, int event)
{
    if (!row || (event != IXEV_SELECTED && event != IXEV_UNSELECTED))
        return FALSE;
    IxElement* marker = row->FindChildDeep(kIxSelectionPictureId);
    // A row without a marker counts as handled.
    if (!marker)
        return TRUE;
    IxImage* image = nullptr;
    // Unselecting passes null to clear the marker. Selecting adds a reference because IXP_IMAGENOW
    // hands the reference to the marker.
    if (event == IXEV_SELECTED) {
        image = reinterpret_cast<IxImage*>(row->Control(IXSVC_LISTIMAGE, 0, IXLIMG_SELECTION));
        if (image)
            image->AddRef();
    }
    marker->SetProperty(IXP_IMAGENOW, reinterpret_cast<LPARAM>(image));
    return TRUE;
}

BOOL ShowCurrentPicture(IxImageElement* element)
{
    if (!element)
        return FALSE;
    auto* image = reinterpret_cast<IxImage*>(element->Control(IXSVC_LISTIMAGE, 0, IXLIMG_STANDBY));
    // Without a standby image the element is left unchanged and the answer is FALSE.
    if (!image)
        return FALSE;
    image->AddRef();
    element->SetImage(image, TRUE);
    return TRUE;
}
