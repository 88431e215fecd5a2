// The phonebook download as the bridge's worker runs it between the start
// and the end: the module's start answer empties the phonebook branch; each
// pass takes every byte the port has into the stream and parses it (cards
// become contacts in name order, frames inside the stream go to the profile
// events); more than kIdleLimit passes in a row without a byte, or an end
// line, end the download: the phonebook is saved and reported, unless the
// download was cancelled meanwhile, when the branch is emptied.
//
// It takes no lock: the bridge calls it on its worker under its own.
#pragma once

#include "Source/devices/bluetooth/BtProfile.h"
#include "Source/devices/bluetooth/ExDeviceBluetooth.h"
#include "Source/devices/bluetooth/PhonebookStream.h"

#include "Lib_cpp/core/String.h"

namespace devices {

class XxPhonebookDownload : private IxPhonebookSink {
public:
    static constexpr int kIdleLimit = 20;
    static constexpr int kPbDownloading = 3;
    static constexpr int kPbConnecting = 1;

    XxPhonebookDownload(IxBluetoothHost& host, XxBluetoothTree& tree, XxBluetoothProfile& profile)
        : m_host(host), m_tree(tree), m_profile(profile)
    {
    }

    // The download operation: where the phonebook goes; active from now on
    // (the bridge then sends the start command).
    void Begin(const IxString& path);
    // The module's answer to the start command (0xBB): value 1 starts the
    // download. True when the record was that answer.
    bool Started(const BtReplyRecord& record);
    // One worker pass while the download is active; false once it ended.
    bool Pass(XxExDeviceBluetooth& link);
    // The pass over what the link has received already (the bridge reads
    // the port outside its lock, then takes this pass under it).
    bool TakePass(XxExDeviceBluetooth& link);
    // The stop operation: no longer active, cancelled (the bridge then sends
    // the stop command). The contacts so far stay until the next start.
    void Cancel();

    bool IsActive() const { return m_bActive; }
    bool IsCancelled() const { return m_bCancelled; }
    int IdlePolls() const { return m_nIdle; }

private:
    void OnContact(const BtContact& contact) override;
    void OnFrame(const BtReplyRecord& record) override;
    void Finish();

    IxBluetoothHost& m_host;
    XxBluetoothTree& m_tree;
    XxBluetoothProfile& m_profile;
    XxPhonebookStream m_stream;
    IxString m_path;
    bool m_bActive = false;
    bool m_bCancelled = false;
    int m_nIdle = 0;
};

} // namespace devices
