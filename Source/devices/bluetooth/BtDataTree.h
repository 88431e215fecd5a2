// The Bluetooth bridge's data tree and the files that keep it: the root
// "BTRoot" with its four branches "BTDevice" (registered devices, each with
// its address), "BTCallList" (dialled and received calls, newest first),
// "BTPhonebook" (contacts sorted by name, each with its mobile, home and
// work number) and "BTSearch".
//
// Files are typed data files (type 1, version 1) written whole and hidden
// through the kept-file writer (IxFile::KeepDataFile), so that a power cut
// during a save leaves the old list or the new one; the payload is a list of zero-terminated
// UTF-16LE strings ended by an empty one:
//   "\NAND\DATA\BTDevice.reg"    name, address text per device
//   "\NAND\DATA\BTCallList.reg"  number, "0" dialled or "1" received
//   <storage root>"\PhoneBook\PhonebookList.reg"  name, mobile, home, work
// Entries may be empty strings, so a list is read to the payload's end and
// its last empty string is the end mark: a last string without its zero is
// taken and an odd last byte ignored.
//
// The tree takes no lock: the bridge changes it under its own.
#pragma once

#include "Source/devices/DataNode.h"

#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

#include <string>
#include <vector>

namespace devices {

enum class BtNode : int {
    Root = 1,
    Devices = 2,
    Device = 3,
    Address = 4,
    CallList = 5,
    Dialled = 6,
    Received = 7,
    Phonebook = 8,
    Contact = 9,
    Mobile = 10,
    Home = 11,
    Work = 12,
    Search = 13,
    SearchResult = 14, // a row of the search results
};

inline constexpr DWORD kBtFileType = 1;
inline constexpr DWORD kBtFileVersion = 1;
inline constexpr int kBtCallListMax = 101;
inline constexpr int kBtCallNumberMax = 32;
inline constexpr WCHAR kBtDeviceFile[] = u"\\NAND\\DATA\\BTDevice.reg";
inline constexpr WCHAR kBtCallListFile[] = u"\\NAND\\DATA\\BTCallList.reg";
inline constexpr WCHAR kBtPhonebookFile[] = u"\\PhoneBook\\PhonebookList.reg";
// The call-list text of a call started on the phone.
inline constexpr WCHAR kBtPhoneCall[] = u"휴대폰 통화";

// The payload of a string list.
std::vector<BYTE> BtEncodeStrings(const std::vector<std::u16string>& strings);
std::vector<std::u16string> BtDecodeStrings(const BYTE* payload, std::size_t length);

struct BtContact {
    std::u16string name;
    std::u16string mobile;
    std::u16string home;
    std::u16string work;
};

class XxBluetoothTree {
public:
    XxBluetoothTree() = default;
    ~XxBluetoothTree();
    XxBluetoothTree(const XxBluetoothTree&) = delete;
    XxBluetoothTree& operator=(const XxBluetoothTree&) = delete;

    // Builds the root and its branches and fills the devices and the call
    // list from their files. False when a node could not be made.
    bool DoLoadDatas();
    // Fills the phonebook branch from the file under the storage root, once
    // (while the branch holds nothing loaded). False for an empty root.
    bool DoLoadPhonebookData(const IxString& storageRoot);
    // Saves the device list and the call list. False when a file could not
    // be written (logged).
    bool SaveDevices();
    bool SaveCallList();
    // Saves the phonebook when it holds contacts and a path is given.
    bool DoSaveToFileBTPhonebook(const IxString& path);

    // The device of that name and address (ignoring case), appended and
    // saved when it is new.
    CDataNode* FindOrAddDevice(LPCWSTR name, LPCWSTR address);
    // Removes a device of the list and saves it.
    void RemoveDevice(CDataNode* device);
    void ClearDevices();
    // A dialled or received call at the front of the list, which keeps
    // kBtCallListMax entries; nothing for an empty text.
    void AddCall(BtNode kind, LPCWSTR number);

    // Empties the phonebook (a download starts).
    void ClearPhonebook();
    // Inserts a contact before the first whose name compares greater
    // (ignoring case); a contact without a name is dropped.
    CDataNode* AddContact(const BtContact& contact);

    CDataNode* Root() const { return m_pRoot; }
    CDataNode* Devices() const { return m_pDevices; }
    CDataNode* CallList() const { return m_pCalls; }
    CDataNode* Phonebook() const { return m_pPhonebook; }
    CDataNode* Search() const { return m_pSearch; }

    // The address text of a device node (its first child), or null.
    static LPCWSTR AddressOf(const CDataNode* device);
    static IxString PhonebookPath(const IxString& storageRoot);

private:
    void LoadDevices();
    void LoadCalls();
    // The contact to insert a new one before (null: at the end) and, while
    // the sorted index holds, its place there.
    CDataNode* FindSortedPlace(LPCWSTR name, std::size_t* index);

    CDataNode* m_pRoot = nullptr;
    CDataNode* m_pDevices = nullptr;
    CDataNode* m_pCalls = nullptr;
    CDataNode* m_pPhonebook = nullptr;
    CDataNode* m_pSearch = nullptr;
    // The contacts in order while the phonebook is built by AddContact
    // alone (a binary search finds the place); dropped otherwise.
    std::vector<CDataNode*> m_sorted;
    bool m_sortedValid = false;
};

} // namespace devices
