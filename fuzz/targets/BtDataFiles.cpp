// The three Bluetooth files read from any bytes: the first input byte picks
// the file (devices, call list, phonebook) and whether the rest is the whole
// file or the payload of a well-formed data file. Loading never fails on the
// bytes, takes whole entries only, and what was loaded saves and loads back
// the same.
#include "Lib_cpp/fs/FileSystem.h"
#include "Source/devices/bluetooth/BtDataTree.h"
#include "fuzz/FuzzRoot.h"
#include "fuzz/FuzzTarget.h"
#include "platform/io/PowerCut.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace devices;

namespace {

// Flattens a branch so that two loads compare as one vector: for each entry its name, then its id
// as a one-character string, then the names of its children when asked.
std::vector<std::u16string> Texts(const CDataNode* branch, bool withChildren)
{
    std::vector<std::u16string> texts;
    for (const CDataNode* node = branch->FirstChild(); node; node = node->Next()) {
        texts.emplace_back(node->GetName().Text());
        texts.push_back(std::u16string(1, static_cast<char16_t>(node->GetId())));
        for (const CDataNode* child = withChildren ? node->FirstChild() : nullptr; child; child = child->Next())
            texts.emplace_back(child->GetName().Text());
    }
    return texts;
}

// The device and call-list files always load; the phonebook loads from storage only when `which`
// is 2.
std::vector<std::u16string> Load(int which, const IxString& storage, XxBluetoothTree* tree)
{
    FUZZ_CHECK(tree->DoLoadDatas());
    if (which == 2) {
        FUZZ_CHECK(tree->DoLoadPhonebookData(storage));
        return Texts(tree->Phonebook(), true);
    }
    return which == 0 ? Texts(tree->Devices(), true) : Texts(tree->CallList(), false);
}

} // namespace

WREN_FUZZ_TARGET(BtDataFiles)
{
    if (size < 1 || size > (1u << 14))
        return 0;
    const std::string& root = wrenfuzz::FuzzRoot("wren-fuzz-btfiles", {"NAND/DATA", "Storage Card/PhoneBook"});
    static platform::SyncsSkipped noSync;
    // Bit 2 of the first byte chooses the wrapped form and the value modulo 3 picks the file; for
    // example, 0x05 gives 5 % 3 = 2, the phonebook, wrapped.
    const int which = data[0] % 3;
    const bool wrapped = (data[0] & 4) != 0;
    const char* const hosts[]
        = {"/NAND/DATA/BTDevice.reg", "/NAND/DATA/BTCallList.reg", "/Storage Card/PhoneBook/PhonebookList.reg"};
    std::error_code ignored;
    // Files left by an earlier input are removed, so the only file present is the one written now.
    for (const char* host : hosts)
        std::filesystem::remove(root + host, ignored);
    const IxString storage(u"\\Storage Card");
    const IxString phonebook = XxBluetoothTree::PhonebookPath(storage);
    const LPCWSTR paths[] = {kBtDeviceFile, kBtCallListFile, phonebook.Text()};
    // The wrapped form writes a well-formed data file around the payload; the other form writes
    // the bytes as the whole file.
    if (wrapped) {
        IxFile file;
        FUZZ_CHECK(
            file.WriteDataFile(paths[which], data + 1, static_cast<DWORD>(size - 1), kBtFileType, kBtFileVersion));
    } else {
        wrenfuzz::WriteInput(root + hosts[which], data + 1, size - 1);
    }

    XxBluetoothTree tree;
    const std::vector<std::u16string> loaded = Load(which, storage, &tree);
    if (wrapped) {
        // Entries are bounded by the decoded strings: with 9 strings for the phonebook (4 per
        // entry), at most 2 entries load, giving at most 10 texts.
        const std::size_t strings = BtDecodeStrings(data + 1, size - 1).size();
        const std::size_t per = which == 2 ? 4 : 2;
        FUZZ_CHECK(loaded.size() <= strings / per * (per + 1));
    }
    if (which == 0)
        FUZZ_CHECK(tree.SaveDevices());
    else if (which == 1)
        FUZZ_CHECK(tree.SaveCallList());
    else if (tree.Phonebook()->GetChildCount() > 0)
        FUZZ_CHECK(tree.DoSaveToFileBTPhonebook(phonebook));
    // A fresh tree reads the saved file back and must give the same texts.
    XxBluetoothTree again;
    FUZZ_CHECK(Load(which, storage, &again) == loaded);
    return 0;
}
