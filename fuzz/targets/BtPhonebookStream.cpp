// The phonebook download's stream parser over any bytes, fed in pieces: it
// never keeps more than it was given, a contact always has a name that
// holds no NUL character and numbers of digits only, the contacts land in
// the phonebook branch in name order, and after an end line nothing is held.
// The first input byte picks the size of the pieces.
#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/devices/bluetooth/PhonebookStream.h"
#include "fuzz/FuzzTarget.h"
#include "platform/base/Text.h"

#include <string>
#include <vector>

using namespace devices;

namespace {

bool DigitsOnly(const std::u16string& text)
{
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

class PhonebookCheck : public IxPhonebookSink {
public:
    explicit PhonebookCheck(XxBluetoothTree& tree) : m_tree(tree) {}
    void OnContact(const BtContact& contact) override
    {
        FUZZ_CHECK(!contact.name.empty() && contact.name.find(u'\0') == std::u16string::npos);
        FUZZ_CHECK(DigitsOnly(contact.mobile) && DigitsOnly(contact.home) && DigitsOnly(contact.work));
        FUZZ_CHECK(m_tree.AddContact(contact) != nullptr);
        ++contacts;
    }
    void OnFrame(const BtReplyRecord& record) override { FUZZ_CHECK(record.code != 0 || record.data.empty()); }
    int contacts = 0;

private:
    XxBluetoothTree& m_tree;
};

} // namespace

WREN_FUZZ_TARGET(BtPhonebookStream)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    XxBluetoothTree tree;
    FUZZ_CHECK(tree.DoLoadDatas());
    tree.ClearPhonebook();
    XxPhonebookStream stream;
    PhonebookCheck sink(tree);
    const std::size_t piece = 1 + data[0] * 4u;
    std::size_t given = 0;
    for (std::size_t at = 1; at < size; at += piece) {
        const std::size_t n = std::min(size - at, piece);
        stream.Append(data + at, n);
        given += n;
        if (stream.Parse(sink)) {
            FUZZ_CHECK(stream.Held() == 0);
            break;
        }
        FUZZ_CHECK(stream.Held() <= given);
    }
    FUZZ_CHECK(tree.Phonebook()->GetChildCount() == sink.contacts);
    const CDataNode* previous = nullptr;
    for (const CDataNode* contact = tree.Phonebook()->FirstChild(); contact; contact = contact->Next()) {
        FUZZ_CHECK(contact->GetChildCount() == 3);
        if (previous)
            FUZZ_CHECK(lstrcmpiW(previous->GetName().Text(), contact->GetName().Text()) <= 0);
        previous = contact;
    }
    return 0;
}
