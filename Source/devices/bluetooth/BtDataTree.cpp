/*
 * Builds and keeps the Bluetooth data tree: a root with a devices node, a call list, a phonebook
 * and a search node, and saves the first three as list files. Each list is stored as two-byte
 * characters, low byte first, with each string ending in a zero and the whole list ending in one
 * more zero. Devices are saved as name/address pairs, calls as number/direction pairs, and
 * contacts as name/mobile/home/work groups. DoLoadDatas must run first, since it rebuilds the tree
 * and sets the node pointers that every other method checks for null. Device and call changes save
 * at once, the phonebook loads lazily and saves on request, and m_sorted keeps contacts in name
 * order so AddContact can insert by binary search.
 */
#include "Source/devices/bluetooth/BtDataTree.h"

#include "Lib_cpp/fs/FileSystem.h"
#include "platform/base/Debug.h"
#include "platform/base/Text.h"
#include "platform/io/File.h"
#include "platform/io/Io.h"

#include <algorithm>
#include <new>

namespace devices {

namespace {

// LoadCalls compares against "0" ignoring case, so any direction text other than "0" loads as a
// received call.
constexpr WCHAR kDialledText[] = u"0";
constexpr WCHAR kReceivedText[] = u"1";
// These are the strings per record. On load, trailing strings that do not fill a whole record are
// dropped.
constexpr int kDeviceStrings = 2;
constexpr int kCallStrings = 2;
constexpr int kContactStrings = 4;

// Missing (no file) is kept apart from Failed, so the phonebook loader can treat an absent file as
// an empty book.
enum class ListRead { Missing, Failed, Read };

// The strings of a list file.
ListRead ReadList(LPCWSTR path, std::vector<std::u16string>* strings)
{
    // Clearing the output first means the Missing and Failed results always leave strings empty.
    strings->clear();
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return ListRead::Missing;
    IxFile file;
    DWORD length = 0;
    // The payload comes from a data file checked against kBtFileType and kBtFileVersion, and is
    // freed with IxFsFree after decoding.
    void* payload = file.ReadDataFile(path, kBtFileType, kBtFileVersion, &length);
    if (payload) {
        *strings = BtDecodeStrings(static_cast<const BYTE*>(payload), length);
        IxFsFree(payload);
        return ListRead::Read;
    }
    // A list saved empty is a file of the header alone.
    file.Close();
    // If the reopen fails the result is Failed. A file exactly kIxDataFileHeader bytes long counts
    // as an empty Read, and any other size counts as Failed.
    if (!file.Open(path, IXFILE_READ))
        return ListRead::Failed;
    const DWORD size = GetFileSize(file.GetHandle(), nullptr);
    return size == kIxDataFileHeader ? ListRead::Read : ListRead::Failed;
}

bool WriteList(LPCWSTR path, const std::vector<std::u16string>& strings)
{
    // An empty list writes a zero-length payload, so the file is header only, which matches the
    // empty case ReadList accepts. Encoding an empty list would instead write two zero bytes.
    const std::vector<BYTE> payload = strings.empty() ? std::vector<BYTE>() : BtEncodeStrings(strings);
    return IxFile::KeepDataFile(path, payload.data(), static_cast<DWORD>(payload.size()), kBtFileType, kBtFileVersion);
}

// The nothrow new returns null when allocation fails, and each caller checks for it.
CDataNode* NewNode(BtNode kind, LPCWSTR name, DWORD data)
{
    return new (std::nothrow) CDataNode(static_cast<int>(kind), name, data);
}

// A list entry: its text length as its data word.
CDataNode* NewEntry(BtNode kind, LPCWSTR text)
{
    return NewNode(kind, text, static_cast<DWORD>(platform::TextLength(text)));
}

bool IsKind(const CDataNode* node, BtNode kind)
{
    return node && node->GetId() == static_cast<int>(kind);
}

// The address must be the device's first child, because AddressOf, SaveDevices and FindOrAddDevice
// read it there. If the address node cannot be made, the device is deleted and null is returned.
CDataNode* NewDevice(LPCWSTR name, LPCWSTR address)
{
    CDataNode* device = NewEntry(BtNode::Device, name);
    CDataNode* child = device ? NewEntry(BtNode::Address, address) : nullptr;
    if (!child) {
        delete device;
        return nullptr;
    }
    device->SetTotalCount(0);
    device->AddChild(child);
    return device;
}

// The numbers are added as children in the order mobile, home, work. An empty number still gets
// its own node. Any allocation failure deletes the contact and returns null.
CDataNode* NewContact(const BtContact& contact)
{
    CDataNode* node = NewEntry(BtNode::Contact, contact.name.c_str());
    if (!node)
        return nullptr;
    node->SetTotalCount(0);
    const std::pair<BtNode, const std::u16string*> numbers[]
        = {{BtNode::Mobile, &contact.mobile}, {BtNode::Home, &contact.home}, {BtNode::Work, &contact.work}};
    for (const auto& [kind, text] : numbers) {
        CDataNode* number = NewEntry(kind, text->c_str());
        if (!number) {
            delete node;
            return nullptr;
        }
        node->AddChild(number);
    }
    return node;
}

// A null node gives an empty string.
std::u16string TextOf(const CDataNode* node)
{
    return node ? std::u16string(node->GetName().Text()) : std::u16string();
}

} // namespace

// Each string is cut at an embedded zero. For example, {"A", ""} encodes as 41 00 00 00 00 00 00
// 00: 'A', its terminator, the empty string's terminator, then the list's final zero.
std::vector<BYTE> BtEncodeStrings(const std::vector<std::u16string>& strings)
{
    std::vector<BYTE> payload;
    auto put = [&payload](char16_t c) {
        payload.push_back(static_cast<BYTE>(c & 0xFF));
        payload.push_back(static_cast<BYTE>(c >> 8));
    };
    for (const std::u16string& text : strings) {
        for (char16_t c : text) {
            if (c == 0)
                break; // a string cannot hold its terminator
            put(c);
        }
        put(0);
    }
    put(0);
    return payload;
}

std::vector<std::u16string> BtDecodeStrings(const BYTE* payload, std::size_t length)
{
    // Entries may be empty (a contact without a home number): the list runs
    // to the payload's end, and its last empty string is the end mark.
    std::vector<std::u16string> strings;
    std::u16string current;
    bool open = false;
    // A null payload gives an empty list.
    const std::size_t units = payload ? length / 2 : 0; // an odd last byte is no character
    for (std::size_t i = 0; i < units; ++i) {
        // Two bytes are combined low byte first. For example, 41 00 becomes 'A'.
        const char16_t c = static_cast<char16_t>(payload[2 * i] | payload[2 * i + 1] << 8);
        if (c != 0) {
            current += c;
            open = true;
            continue;
        }
        strings.push_back(std::move(current));
        current.clear();
        open = false;
    }
    // Tracing the 8-byte example: "A", "" and "" are pushed, then the last empty string is removed
    // as the end mark, leaving {"A", ""}. The bytes 41 00 42 00 with no terminator still give
    // {"AB"}.
    if (open) {
        strings.push_back(std::move(current)); // its zero was missing
    } else if (!strings.empty() && strings.back().empty()) {
        strings.pop_back();
    }
    return strings;
}

XxBluetoothTree::~XxBluetoothTree()
{
    delete m_pRoot;
}

// This discards any earlier tree and the sort cache, then builds the nodes in order. A failed
// allocation returns false, leaving a partial tree in which the pointers after the failure stay
// null. Devices and calls are read from their files here, while the phonebook stays empty until
// DoLoadPhonebookData runs.
bool XxBluetoothTree::DoLoadDatas()
{
    delete m_pRoot;
    m_pRoot = m_pDevices = m_pCalls = m_pPhonebook = m_pSearch = nullptr;
    m_sorted.clear();
    m_sortedValid = false;
    m_pRoot = NewNode(BtNode::Root, u"BTRoot", 1);
    m_pDevices = m_pRoot ? NewNode(BtNode::Devices, u"BTDevice", 1) : nullptr;
    if (!m_pDevices) {
        NKDbgPrintfW(u"[XxBluetoothBridge] DoLoadDatas(), Bluetooth devices node create fail \r\n");
        return false;
    }
    m_pRoot->AddChild(m_pDevices);
    m_pDevices->SetTotalCount(0);
    LoadDevices();
    m_pCalls = NewNode(BtNode::CallList, u"BTCallList", 1);
    if (!m_pCalls) {
        NKDbgPrintfW(u"[XxBluetoothBridge] DoLoadDatas(), Bluetooth call list node create fail \r\n");
        return false;
    }
    m_pRoot->AddChild(m_pCalls);
    m_pCalls->SetTotalCount(0);
    LoadCalls();
    m_pPhonebook = NewNode(BtNode::Phonebook, u"BTPhonebook", 1);
    if (!m_pPhonebook) {
        NKDbgPrintfW(u"[XxBluetoothBridge] DoLoadDatas(), Bluetooth phonebook node create fail \r\n");
        return false;
    }
    m_pRoot->AddChild(m_pPhonebook);
    m_pPhonebook->SetTotalCount(0);
    m_pSearch = NewNode(BtNode::Search, u"BTSearch", 1);
    if (!m_pSearch) {
        NKDbgPrintfW(u"[XxBluetoothBridge] DoLoadDatas(), Bluetooth search node create fail \r\n");
        return false;
    }
    m_pRoot->AddChild(m_pSearch);
    m_pSearch->SetTotalCount(0);
    // On success the root's total count is its four children.
    m_pRoot->SetTotalCount(m_pRoot->GetChildCount());
    return true;
}

void XxBluetoothTree::LoadDevices()
{
    std::vector<std::u16string> strings;
    switch (ReadList(kBtDeviceFile, &strings)) {
    case ListRead::Missing:
        NKDbgPrintfW(u"[XxBluetoothBridge] DoLoadDatas(), [%s] file is not find \r\n", kBtDeviceFile);
        return;
    case ListRead::Failed:
        NKDbgPrintfW(u"[XxBluetoothBridge] DoLoadDatas(), Bluetooth devices file load fail \r\n");
        return;
    case ListRead::Read:
        break;
    }
    // Writing the test as i + kDeviceStrings <= size avoids an unsigned underflow. For example,
    // five strings give two devices and the fifth string is ignored.
    for (std::size_t i = 0; i + kDeviceStrings <= strings.size(); i += kDeviceStrings) {
        if (CDataNode* device = NewDevice(strings[i].c_str(), strings[i + 1].c_str()))
            m_pDevices->AddChild(device);
    }
}

void XxBluetoothTree::LoadCalls()
{
    std::vector<std::u16string> strings;
    switch (ReadList(kBtCallListFile, &strings)) {
    case ListRead::Missing:
        NKDbgPrintfW(u"[XxBluetoothBridge] DoLoadDatas(), [%s] file is not find \r\n", kBtCallListFile);
        return;
    case ListRead::Failed:
        NKDbgPrintfW(u"[XxBluetoothBridge] DoLoadDatas(), Bluetooth call list file load fail \r\n");
        return;
    case ListRead::Read:
        break;
    }
    for (std::size_t i = 0; i + kCallStrings <= strings.size(); i += kCallStrings) {
        const BtNode kind
            = platform::EqualsIgnoringCase(strings[i + 1], kDialledText) ? BtNode::Dialled : BtNode::Received;
        if (CDataNode* entry = NewEntry(kind, strings[i].c_str()))
            m_pCalls->AddChild(entry);
    }
}

// The root text is followed directly by kBtPhonebookFile, with no separator inserted.
IxString XxBluetoothTree::PhonebookPath(const IxString& storageRoot)
{
    std::u16string path(storageRoot.Text());
    path += kBtPhonebookFile;
    return IxString(path.c_str());
}

bool XxBluetoothTree::DoLoadPhonebookData(const IxString& storageRoot)
{
    // The book is loaded only once. A missing node, or a total count already at 1 or more, returns
    // true without reading.
    if (!m_pPhonebook || m_pPhonebook->GetTotalCount() >= 1)
        return true;
    const IxString path = PhonebookPath(storageRoot);
    if (storageRoot.IsEmpty()) {
        NKDbgPrintfW(u"[XxBluetoothBridge] DoLoadPhonebookData(), Bluetooth phonebook file load fail Path=[%s] \r\n",
                     path.Text());
        return false;
    }
    NKDbgPrintfW(u"[XxBluetoothBridge] DoLoadPhonebookData(), Bluetooth phonebook file load FileName=[%s] \r\n",
                 path.Text());
    std::vector<std::u16string> strings;
    const ListRead read = ReadList(path.Text(), &strings);
    // An absent file is not an error. A Failed read goes on with no strings, adds nothing and
    // still returns true.
    if (read == ListRead::Missing) {
        NKDbgPrintfW(u"[XxBluetoothBridge] DoLoadPhonebookData(), [%s] file is not find \r\n", path.Text());
        return true;
    }
    // Contacts are appended in file order, not through AddContact, so the sort cache is marked
    // invalid.
    m_sortedValid = false;
    for (std::size_t i = 0; i + kContactStrings <= strings.size(); i += kContactStrings) {
        if (CDataNode* contact = NewContact({strings[i], strings[i + 1], strings[i + 2], strings[i + 3]}))
            m_pPhonebook->AddChild(contact);
    }
    return true;
}

bool XxBluetoothTree::SaveDevices()
{
    if (!m_pDevices)
        return false;
    std::vector<std::u16string> strings;
    // Entries that are not a Device with an Address first child are skipped. An empty device list
    // is still written, as a header-only file.
    for (CDataNode* device = m_pDevices->FirstChild(); device; device = device->Next()) {
        if (!IsKind(device, BtNode::Device) || !IsKind(device->FirstChild(), BtNode::Address))
            continue;
        strings.push_back(TextOf(device));
        strings.push_back(TextOf(device->FirstChild()));
    }
    if (WriteList(kBtDeviceFile, strings))
        return true;
    NKDbgPrintfW(u"!!! warning [XxBluetoothBridge] DoSaveToFileBTDevice(), [%s] file save fail \r\n", kBtDeviceFile);
    return false;
}

bool XxBluetoothTree::SaveCallList()
{
    if (!m_pCalls)
        return false;
    const CDataNode* first = m_pCalls->FirstChild();
    // If the first entry is of any other kind, the whole save is refused. Later entries of other
    // kinds are only skipped.
    if (first && !IsKind(first, BtNode::Dialled) && !IsKind(first, BtNode::Received))
        return false;
    std::vector<std::u16string> strings;
    for (CDataNode* entry = m_pCalls->FirstChild(); entry; entry = entry->Next()) {
        if (!IsKind(entry, BtNode::Dialled) && !IsKind(entry, BtNode::Received))
            continue;
        strings.push_back(TextOf(entry));
        strings.push_back(IsKind(entry, BtNode::Dialled) ? kDialledText : kReceivedText);
    }
    if (WriteList(kBtCallListFile, strings))
        return true;
    NKDbgPrintfW(u"!!! warning [XxBluetoothBridge] DoSaveToFileBTCallList(), [%s] file save fail \r\n",
                 kBtCallListFile);
    return false;
}

bool XxBluetoothTree::DoSaveToFileBTPhonebook(const IxString& path)
{
    // An empty phonebook, or one whose first child is not a Contact, is never written.
    if (!m_pPhonebook || !IsKind(m_pPhonebook->FirstChild(), BtNode::Contact))
        return false;
    std::vector<std::u16string> names, mobiles, homes, works;
    for (CDataNode* contact = m_pPhonebook->FirstChild(); contact; contact = contact->Next()) {
        if (!IsKind(contact, BtNode::Contact))
            continue;
        names.push_back(TextOf(contact));
        for (CDataNode* number = contact->FirstChild(); number; number = number->Next()) {
            if (IsKind(number, BtNode::Mobile))
                mobiles.push_back(TextOf(number));
            else if (IsKind(number, BtNode::Home))
                homes.push_back(TextOf(number));
            else if (IsKind(number, BtNode::Work))
                works.push_back(TextOf(number));
        }
    }
    NKDbgPrintfW(u"[XxBluetoothBridge] DoSaveToFileBTPhonebook(), size szsName=[%d], szsMobile=[%d], szsHome=[%d] \r\n",
                 static_cast<int>(names.size()), static_cast<int>(mobiles.size()), static_cast<int>(homes.size()));
    if (path.IsEmpty())
        return false;
    // Numbers are gathered per kind across all contacts, and the record count is the smallest of
    // the four lists.
    const std::size_t count = std::min({names.size(), mobiles.size(), homes.size(), works.size()});
    std::vector<std::u16string> strings;
    strings.reserve(count * kContactStrings);
    for (std::size_t i = 0; i < count; ++i) {
        strings.push_back(names[i]);
        strings.push_back(mobiles[i]);
        strings.push_back(homes[i]);
        strings.push_back(works[i]);
    }
    if (!WriteList(path.Text(), strings)) {
        NKDbgPrintfW(u"!!! warning [XxBluetoothBridge] DoSaveToFileBTPhonebook(), [%s] file save fail \r\n",
                     path.Text());
        return false;
    }
    NKDbgPrintfW(u"[XxBluetoothBridge] DoSaveToFileBTPhonebook(), Phonebook data save success \r\n");
    return true;
}

// The returned text belongs to the address node, so it stays usable only as long as that node
// exists.
LPCWSTR XxBluetoothTree::AddressOf(const CDataNode* device)
{
    if (!IsKind(device, BtNode::Device) || !IsKind(device->FirstChild(), BtNode::Address))
        return nullptr;
    return device->FirstChild()->GetName().Text();
}

// A device matches only when its name and address both compare equal ignoring case. A new device
// is appended and the list saved. An allocation failure returns null without saving.
CDataNode* XxBluetoothTree::FindOrAddDevice(LPCWSTR name, LPCWSTR address)
{
    if (!m_pDevices)
        return nullptr;
    for (CDataNode* device = m_pDevices->FirstChild(); device; device = device->Next()) {
        LPCWSTR known = AddressOf(device);
        if (known && lstrcmpiW(device->GetName().Text(), name) == 0 && lstrcmpiW(known, address) == 0)
            return device;
    }
    CDataNode* device = NewDevice(name, address);
    if (!device)
        return nullptr;
    m_pDevices->AddChild(device);
    SaveDevices();
    return device;
}

void XxBluetoothTree::RemoveDevice(CDataNode* device)
{
    // Only a direct child of the devices node is removed, and the list is saved after the removal.
    if (!m_pDevices || !device || device->GetParent() != m_pDevices)
        return;
    m_pDevices->RemoveChild(device);
    SaveDevices();
}

void XxBluetoothTree::ClearDevices()
{
    if (!m_pDevices)
        return;
    m_pDevices->RemoveAllChildren();
    SaveDevices();
}

// A null or empty number is ignored.
void XxBluetoothTree::AddCall(BtNode kind, LPCWSTR number)
{
    if (!m_pCalls || !number || !*number)
        return;
    // The list is trimmed from its end to below kBtCallListMax, so after the new entry goes to the
    // front it holds at most kBtCallListMax. The number is cut to kBtCallNumberMax characters. The
    // list is saved even when the entry could not be made.
    while (m_pCalls->GetChildCount() >= kBtCallListMax)
        m_pCalls->RemoveChild(m_pCalls->LastChild());
    std::u16string text(number);
    if (text.size() > static_cast<std::size_t>(kBtCallNumberMax))
        text.resize(kBtCallNumberMax);
    if (CDataNode* entry = NewEntry(kind, text.c_str()))
        m_pCalls->AddChildFront(entry);
    SaveCallList();
}

void XxBluetoothTree::ClearPhonebook()
{
    if (!m_pPhonebook)
        return;
    m_pPhonebook->RemoveAllChildren();
    m_sorted.clear();
    // An empty cache matches an empty book, so marking it valid lets the following AddContact
    // calls use the binary search.
    m_sortedValid = true;
}

// This requires m_pPhonebook, which AddContact checks before calling. The cache is trusted only
// when it is marked valid and its size equals the child count. Otherwise it is invalidated for
// good and *index is left untouched.
CDataNode* XxBluetoothTree::FindSortedPlace(LPCWSTR name, std::size_t* index)
{
    if (!m_sortedValid || m_sorted.size() != static_cast<std::size_t>(m_pPhonebook->GetChildCount())) {
        // Built some other way: the first greater name, from the front.
        m_sortedValid = false;
        for (CDataNode* contact = m_pPhonebook->FirstChild(); contact; contact = contact->Next()) {
            if (IsKind(contact, BtNode::Contact) && lstrcmpiW(contact->GetName().Text(), name) > 0)
                return contact;
        }
        return nullptr;
    }
    // upper_bound puts equal names after the ones already there. For example, with Ann, Bob, Bob,
    // Cy, the name "bob" gives index 3 and returns Cy.
    const auto place = std::upper_bound(m_sorted.begin(), m_sorted.end(), name, [](LPCWSTR key, const CDataNode* node) {
        return lstrcmpiW(key, node->GetName().Text()) < 0;
    });
    *index = static_cast<std::size_t>(place - m_sorted.begin());
    return place == m_sorted.end() ? nullptr : *place;
}

CDataNode* XxBluetoothTree::AddContact(const BtContact& contact)
{
    // An empty name is refused.
    if (!m_pPhonebook || contact.name.empty())
        return nullptr;
    std::size_t index = 0;
    // The place is found before the node is made, so a failed allocation changes nothing but,
    // possibly, the cache's validity.
    CDataNode* before = FindSortedPlace(contact.name.c_str(), &index);
    CDataNode* node = NewContact(contact);
    if (!node)
        return nullptr;
    m_pPhonebook->InsertChildBefore(node, before);
    if (m_sortedValid)
        m_sorted.insert(m_sorted.begin() + static_cast<std::ptrdiff_t>(index), node);
    return node;
}

} // namespace devices
