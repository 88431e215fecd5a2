/*
 * Builds the host frames sent to the Bluetooth module and cuts the module's reply frames out of a
 * receive buffer. For a command, FormOf picks the payload form. The argument text is then parsed
 * through ScanHex or BtParseAddress, or copied byte by byte, and the prefix, LEN and code go in
 * front. On receiving, BtExtractFrame finds a frame start and checks LEN, then hands the code and
 * payload to BtDecodeReply. That function fills the record through a chain of code lists and,
 * last, DecodeLongForm. BtAddressText writes the text form that BtParseAddress reads back.
 */
#include "Source/devices/bluetooth/BtFrame.h"

#include "Lib_cpp/core/Utility.h"
#include "platform/base/Text.h"
#include "platform/io/CodePage.h"

#include <algorithm>

namespace devices {

namespace {

// LEN counts the code byte as well, so a payload holds at most 254 bytes.
constexpr std::size_t kMaxFrameLen = 0xFF; // LEN is one byte

bool IsSpace(WCHAR c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

// One "%x" conversion: spaces, an optional 0x, at least one digit. The
// value is kept to 32 bits as the conversion does.
bool ScanHex(LPCWSTR* cursor, DWORD* value)
{
    LPCWSTR p = *cursor;
    while (*p && IsSpace(*p))
        ++p;
    // The 0x is skipped only when a hex digit follows it: for "0xg" the scan reads the single
    // digit 0 and leaves the cursor on the x.
    if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && p[2] < 0x80
        && platform::HexDigitValue(static_cast<char>(p[2])) >= 0)
        p += 2;
    DWORD result = 0;
    int digits = 0;
    while (*p && *p < 0x80 && platform::HexDigitValue(static_cast<char>(*p)) >= 0) {
        // Digits past the eighth shift the high ones out: "123456789" gives 0x23456789.
        result = result << 4 | static_cast<DWORD>(platform::HexDigitValue(static_cast<char>(*p)));
        ++p;
        ++digits;
    }
    // On failure neither the cursor nor the value is touched.
    if (digits == 0)
        return false;
    *cursor = p;
    *value = result;
    return true;
}

enum class PayloadForm { Address, Byte, Text };

PayloadForm FormOf(BYTE command)
{
    switch (static_cast<BtCommand>(command)) {
    case BtCommand::DeletePairing:
    case BtCommand::Connect:
    case BtCommand::A2dpConnect:
        return PayloadForm::Address;
    case BtCommand::SetLevel1:
    case BtCommand::SetLevel3:
    case BtCommand::SendDigit:
    case BtCommand::SetLevel2:
        return PayloadForm::Byte;
    default:
        return PayloadForm::Text;
    }
}

// A text of payload[at + 1 ...] whose length is payload[at], taken only
// when it fits the payload.
void TakeCountedText(UINT codePage, const BYTE* payload, std::size_t length, std::size_t at, BtReplyRecord* record)
{
    // The text needs n bytes after the count byte, so n must be below length - at: with length 8
    // and at 6, a count of 1 is taken and a count of 2 leaves the text empty.
    const std::size_t n = payload[at];
    if (n < length - at)
        IxMultiByteToString(reinterpret_cast<LPCSTR>(payload + at + 1), static_cast<int>(n), record->text, codePage);
}

bool InList(BYTE code, std::initializer_list<BYTE> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool IsSuccessReply(BYTE code)
{
    return InList(code, {0x82, 0x84, 0x85, 0x8C, 0x94, 0x95, 0xAB, 0xB1, 0xB2, 0xB3, 0xC2, 0xC5})
        || (code >= 0x9B && code <= 0xA1) || (code >= 0xA3 && code <= 0xA7) || (code >= 0xD1 && code <= 0xD4);
}

bool IsValueReply(BYTE code)
{
    return InList(code, {0x8B, 0xAE, 0xBB, 0xBC, 0xC0, 0xC3, 0xC4, 0xC6, 0xC7, 0xCF, 0xE0, 0xE1})
        || (code >= 0x90 && code <= 0x93) || (code >= 0x96 && code <= 0x99);
}

// The replies that carry a counted text or a longer form.
int DecodeLongForm(BYTE code, std::size_t length, BtReplyRecord* record, const BYTE* payload)
{
    // Each case first checks that the payload holds its fixed part. The counted text is taken only
    // when it also fits, so a record can come back as 1 with its value or data set and its text
    // empty.
    switch (code) {
    case 0x87:
        if (length < 2)
            return 0;
        TakeCountedText(CP_UTF8, payload, length, 0, record);
        return 1;
    case 0x8A:
    case 0xAA:
        // Six address bytes, then the count byte of the text after them.
        if (length < kBtAddressSize + 1)
            return 0;
        record->data.assign(payload, payload + kBtAddressSize);
        TakeCountedText(CP_UTF8, payload, length, kBtAddressSize, record);
        return 1;
    case 0xA8:
        if (length < 2)
            return 0;
        record->value = payload[0];
        TakeCountedText(CP_UTF8, payload, length, 1, record);
        return 1;
    case 0xA9:
        if (length < 3)
            return 0;
        record->data.assign(payload, payload + 2);
        // 0xA9, 0xAF and 0xB4 convert their text with CP_ACP; the other counted texts use CP_UTF8.
        TakeCountedText(CP_ACP, payload, length, 2, record);
        return 1;
    case 0xAF:
    case 0xB4:
        if (length < 2)
            return 0;
        record->value = payload[0];
        TakeCountedText(CP_ACP, payload, length, 1, record);
        return 1;
    case 0xC1:
        if (length < 2)
            return 0;
        record->success = payload[0] == 0;
        record->value = payload[1];
        return 1;
    case 0xD0:
        if (length < 4)
            return 0;
        record->data.assign(payload, payload + length);
        return 1;
    default:
        return 0;
    }
}

} // namespace

bool BtParseAddress(LPCWSTR text, BYTE address[kBtAddressSize])
{
    if (!text)
        return false;
    LPCWSTR cursor = text;
    for (std::size_t i = 0; i < kBtAddressSize; ++i) {
        DWORD value = 0;
        // Numbers may be split by any whitespace and may carry 0x: "0 1F 0xa 3 4 5" gives 00 1F 0A
        // 03 04 05. Text after the sixth number is not looked at, and on a failure part way the
        // bytes already parsed stay in address.
        if (!ScanHex(&cursor, &value) || value > 0xFF)
            return false;
        address[i] = static_cast<BYTE>(value);
    }
    return true;
}

IxString BtAddressText(const BYTE address[kBtAddressSize])
{
    std::u16string text;
    static constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < kBtAddressSize; ++i) {
        if (i)
            text += u' ';
        // Lower-case digits with no leading zero, so 0x0A is written "a" and 0x1F "1f";
        // BtParseAddress reads this form back.
        if (address[i] >= 0x10)
            text += static_cast<char16_t>(kDigits[address[i] >> 4]);
        text += static_cast<char16_t>(kDigits[address[i] & 0xF]);
    }
    return IxString(text.c_str());
}

bool BtBuildHostFrame(BYTE command, LPCWSTR argument, std::vector<BYTE>* frame)
{
    std::vector<BYTE> payload;
    switch (FormOf(command)) {
    case PayloadForm::Address: {
        BYTE address[kBtAddressSize];
        if (!BtParseAddress(argument, address))
            return false;
        payload.assign(address, address + kBtAddressSize);
        break;
    }
    case PayloadForm::Byte: {
        // A null argument scans as empty and fails. Only the low byte of the value is sent, so
        // "1ff" sends FF.
        LPCWSTR cursor = argument ? argument : u"";
        DWORD value = 0;
        if (!ScanHex(&cursor, &value))
            return false;
        payload.push_back(static_cast<BYTE>(value));
        break;
    }
    case PayloadForm::Text:
        // Each UTF-16 unit keeps only its low byte; a null argument gives an empty payload.
        for (LPCWSTR p = argument; p && *p; ++p)
            payload.push_back(static_cast<BYTE>(*p & 0xFF));
        break;
    }
    if (payload.size() + 1 > kMaxFrameLen)
        return false;
    // Example: a byte command with argument "2a" gives 01 CD FF CD 02, the command code, 2A.
    frame->assign(std::begin(kBtHostPrefix), std::end(kBtHostPrefix));
    frame->push_back(static_cast<BYTE>(payload.size() + 1));
    frame->push_back(command);
    frame->insert(frame->end(), payload.begin(), payload.end());
    return true;
}

int BtDecodeReply(BYTE code, std::size_t length, BtReplyRecord* record, const BYTE* payload)
{
    record->code = code;
    // The code is stored before any check, so a rejected frame still names its reply.
    if (code < kBtReplyFirst || code > kBtReplyLast || length == 0 || !payload)
        return 0;
    // The lists are tried in this order and the first that holds the code decides the fields. They
    // read only payload[0], which the length check makes present.
    if (InList(code, {0x80, 0xAC, 0xE2}))
        return 1;
    if (InList(code, {0x81, 0x9A, 0xA2, 0xAD})) {
        record->flag = payload[0] == 1;
        return 1;
    }
    if (IsSuccessReply(code)) {
        record->success = payload[0] == 0;
        return 1;
    }
    if (code == 0x83) {
        record->value = payload[0];
        // A zero first byte leaves data empty; otherwise data takes the rest of the payload.
        if (payload[0] != 0)
            record->data.assign(payload + 1, payload + length);
        return 1;
    }
    if (InList(code, {0x86, 0x88, 0x89, 0x8D})) {
        record->data.assign(payload, payload + length);
        return 1;
    }
    if (IsValueReply(code)) {
        record->value = payload[0];
        return 1;
    }
    return DecodeLongForm(code, length, record, payload);
}

BtExtract BtExtractFrame(std::vector<BYTE>* buffer, std::size_t* remaining, BtReplyRecord* record)
{
    for (;;) {
        // Everything before the first 0xCD is dropped; with no 0xCD the whole buffer goes.
        const auto start = std::find(buffer->begin(), buffer->end(), kBtFrameStart);
        buffer->erase(buffer->begin(), start);
        *remaining = buffer->size();
        if (buffer->size() < kBtModuleHeader)
            return BtExtract::Short;
        const std::size_t len = (*buffer)[1];
        if (len == 0) {
            // No room even for the code: not a frame. Drop its start and
            // look for the next one.
            buffer->erase(buffer->begin());
            continue;
        }
        // A frame is CD, LEN and LEN bytes of code and payload, so it needs LEN + 2 bytes: CD 03
        // 85 00 01 is whole at five bytes.
        if (len + 2 > buffer->size())
            return BtExtract::Incomplete;
        *record = BtReplyRecord{};
        // With LEN 1 the frame has a code and no payload. The null payload makes BtDecodeReply
        // return 0, but the code is stored, and the frame is removed whatever the result.
        const BYTE* payload = len > 1 ? buffer->data() + kBtModuleHeader : nullptr;
        BtDecodeReply((*buffer)[2], len - 1, record, payload);
        buffer->erase(buffer->begin(), buffer->begin() + static_cast<std::ptrdiff_t>(len + 2));
        *remaining = buffer->size();
        return BtExtract::Frame;
    }
}

} // namespace devices
