/*
 * Runs a phonebook download on the worker. Begin arms it, Started empties the branch when the
 * module's start answer arrives, and each Pass or TakePass feeds port bytes into the stream
 * parser. Finish runs on an end line or after too many idle passes, and it saves or discards the
 * contacts depending on whether Cancel was called.
 */
#include "Source/devices/bluetooth/PhonebookDownload.h"

#include "platform/base/Debug.h"

namespace devices {

void XxPhonebookDownload::Begin(const IxString& path)
{
    m_path = path;
    m_bCancelled = false;
    m_bActive = true;
    m_nIdle = 0;
    m_stream.Clear();
}

bool XxPhonebookDownload::Started(const BtReplyRecord& record)
{
    // Any other record, including a state answer with another value, is left for the normal event
    // path.
    if (record.code != static_cast<BYTE>(BtReply::PhonebookState) || record.value != 1)
        return false;
    NKDbgPrintfW(u"[XxBluetoothBridge] PhonebookDownload=[%s] \r\n", u"Start");
    m_tree.ClearPhonebook();
    m_host.Report(BtReport::DownloadStarted);
    return true;
}

void XxPhonebookDownload::OnContact(const BtContact& contact)
{
    m_tree.AddContact(contact);
}

void XxPhonebookDownload::OnFrame(const BtReplyRecord& record)
{
    // Frames found inside the vCard stream get the same handling as frames read outside a
    // download.
    m_profile.DoReceivePacket(record);
}

bool XxPhonebookDownload::Pass(XxExDeviceBluetooth& link)
{
    if (!m_bActive)
        return false;
    link.Receive();
    return TakePass(link);
}

bool XxPhonebookDownload::TakePass(XxExDeviceBluetooth& link)
{
    if (!m_bActive)
        return false;
    if (link.TakeReceived(m_stream.Buffer())) {
        m_nIdle = 0;
        // Parse returns true only when it has met an end line, and the download then ends right
        // away.
        if (m_stream.Parse(*this)) {
            Finish();
            return false;
        }
    } else if (++m_nIdle > kIdleLimit) {
        Finish();
        return false;
    }
    return true;
}

void XxPhonebookDownload::Cancel()
{
    m_bActive = false;
    m_bCancelled = true;
    // Cancel leaves the tree untouched and does not call Finish.
    m_stream.Clear(); // what follows is read as the module's frames again
}

void XxPhonebookDownload::Finish()
{
    BtProfileState& state = m_profile.State();
    // Only the downloading state drops back to connecting; any other pb value is left as it is.
    if (state.pb == kPbDownloading)
        state.pb = kPbConnecting;
    m_stream.Clear();
    NKDbgPrintfW(u"[XxBluetoothBridge] Phonebook Download stop and complete \r\n");
    if (!m_bCancelled) {
        m_tree.DoSaveToFileBTPhonebook(m_path);
        m_host.Report(BtReport::DownloadFinished);
    } else {
        m_tree.ClearPhonebook();
    }
    m_bActive = false;
    m_nIdle = 0;
}

} // namespace devices
