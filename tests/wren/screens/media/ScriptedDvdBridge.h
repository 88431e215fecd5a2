// A DVD bridge for the screens' tests: it answers status words from a
// table, logs the operations it is asked and the captures, and posts the
// reports a test gives it as the worker would.
#pragma once

#include "Lib_cpp/core/Thread.h"
#include "Source/devices/dvd/DvdBridge.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace dvdtest {

using Command = std::pair<int, LPARAM>;

// Answers status words from a table and logs the operations it is asked.
class ScriptedDvdBridge : public devices::IxDVDBridge {
public:
    ScriptedDvdBridge(IxNotifyTarget* target, std::map<std::pair<int, int>, int>* status, std::vector<Command>* sent,
                      std::vector<std::u16string>* captures)
        : IxDVDBridge(target), m_status(status), m_sent(sent), m_captures(captures)
    {
    }
    int GetInfo(int id, LPARAM index, LPARAM) override
    {
        const auto it = m_status->find({id, static_cast<int>(index)});
        return it == m_status->end() ? 0 : it->second;
    }
    int SetOperation(int operation, LPARAM value) override
    {
        m_sent->push_back({operation, value});
        return -1; // taken; the outcome comes as a report
    }
    int Capture(LPCWSTR file, int) override
    {
        m_captures->push_back(file);
        return 1;
    }
    // Posts a report as the bridge's worker would.
    void Send(int event) { Report(static_cast<WORD>(event)); }

private:
    std::map<std::pair<int, int>, int>* m_status;
    std::vector<Command>* m_sent;
    std::vector<std::u16string>* m_captures;
};
using ScriptedDvdBridgeObject = IxFinalThread<ScriptedDvdBridge>;

} // namespace dvdtest
