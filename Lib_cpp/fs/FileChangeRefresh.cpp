/*
 * Gathers the folders whose watchers report notices and passes each folder path once to the
 * file-system manager. One instance serves as a kernel frame's file-change hook and deletes the
 * watchers added to it when it is destroyed.
 */
#include "Lib_cpp/fs/FileChangeRefresh.h"

#include "Lib_cpp/fs/FileSystem.h"
#include "Lib_cpp/fs/FileThreads.h"
#include "platform/base/Text.h"

#include <new>

IxFileChangeRefresh::~IxFileChangeRefresh()
{
    for (int i = 0; i < m_watchers.Count(); ++i)
        delete m_watchers[i];
}

IxFileChangeRefresh* IxFileChangeRefresh::Of(IxKernelFrame* frame)
{
    if (!frame)
        return nullptr;
    // An installed hook of this type is reused; nullptr comes back only for a null frame or a
    // failed allocation.
    if (auto* refresh = dynamic_cast<IxFileChangeRefresh*>(frame->GetFileChangeHook()))
        return refresh;
    auto* refresh = new (std::nothrow) IxFileChangeRefresh;
    if (refresh)
        frame->SetFileChangeHook(refresh);
    return refresh;
}

BOOL IxFileChangeRefresh::AddWatcher(IxFileWatcher* watcher)
{
    return watcher && m_watchers.Add(watcher);
}

void IxFileChangeRefresh::Refresh()
{
    IxStringArray paths;
    for (int i = 0; i < m_watchers.Count(); ++i) {
        IxFileWatcher* watcher = m_watchers[i];
        // Two watchers on one folder give one refresh, because paths are compared
        // case-insensitively.
        if (watcher->TakeNotices().Count() > 0) {
            bool known = false;
            for (int j = 0; j < paths.Count() && !known; ++j)
                known = lstrcmpiW(paths.TextAt(j), watcher->GetPath().Text()) == 0;
            if (!known)
                paths.Add(watcher->GetPath());
        }
    }
    if (paths.Count() > 0)
        IxFileSystem::GetInstance()->UpdateByNotification(paths);
}
