// The phonebook download's raw stream: the vCards the module sends after
// the download command, with module frames mixed in.
//
// The stream is read line by line; a line ends at CR or LF, and a 0xCD byte
// starts a line of its own (a module frame). A frame line of exactly its
// frame's length is decoded and handed on; a line beginning CD 02 BC 01 or
// CD 02 BB 00 ends the download. A card runs from a line beginning "BEGIN"
// to one beginning "END"; a complete card becomes a contact and its bytes
// are dropped, an incomplete one waits for more bytes. Other lines outside
// a card are skipped.
//
// In a card: the first name line wins ("FN;CHARSET=UTF-8;ENCODING=QUOTED-
// PRINTABLE:", "FN;CHARSET=UTF-8:", "N;CHARSET=UTF-8:", "FN:", "N:"); the
// TEL lines of the mobile, home and work types keep their digits, a later
// line of a type replacing the earlier. A name is the rest of its line
// without the separators (CR, LF, space, tab, ';', '-', '=', '.', '@'):
// "N;CHARSET=UTF-8:Hong;Gil-dong;;;" names "HongGildong". A quoted-printable
// name skips the separators of the line and keeps what its escapes decode
// to. A card without a name gives no contact.
#pragma once

#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/devices/bluetooth/BtFrame.h"

#include "platform/base/Types.h"

#include <cstddef>
#include <string>
#include <vector>

namespace devices {

class IxPhonebookSink {
public:
    virtual ~IxPhonebookSink() = default;
    // A card with a name.
    virtual void OnContact(const BtContact& contact) = 0;
    // A module frame that came inside the stream.
    virtual void OnFrame(const BtReplyRecord& record) = 0;
};

// The contact of one card's lines (without BEGIN and END); false when it
// has no name.
bool BtParseCard(const BYTE* card, std::size_t size, BtContact* contact);

class XxPhonebookStream {
public:
    // Bytes taken from the port.
    void Append(const BYTE* data, std::size_t size) { m_buffer.insert(m_buffer.end(), data, data + size); }
    void Append(const std::vector<BYTE>& data) { m_buffer.insert(m_buffer.end(), data.begin(), data.end()); }
    // The buffer itself, for the link's TakeReceived.
    std::vector<BYTE>* Buffer() { return &m_buffer; }
    // Parses what has come; true when an end line was found (the rest of
    // the buffer is then dropped).
    bool Parse(IxPhonebookSink& sink);
    // Drops what is held (the end of a download).
    void Clear()
    {
        m_buffer.clear();
        m_buffer.shrink_to_fit();
        m_dispatched = 0;
    }
    std::size_t Held() const { return m_buffer.size(); }

private:
    struct Line {
        std::size_t begin = 0;
        std::size_t end = 0;  // past the last byte of the line
        std::size_t next = 0; // past the separators after it
        bool complete = false;
    };
    Line LineAt(std::size_t at) const;
    bool IsEndLine(const Line& line) const;
    bool Starts(const Line& line, const char* word) const;
    // Hands a frame line on once, even when an unfinished card around it
    // is read again at the next pass.
    void HandleFrameLine(const Line& line, IxPhonebookSink& sink);
    // The card from the BEGIN line at; false while it is not complete.
    bool TakeCard(const Line& begin, IxPhonebookSink& sink, std::size_t* resume, bool* ended);

    std::vector<BYTE> m_buffer;
    std::size_t m_dispatched = 0; // frames before this offset were handed on
};

} // namespace devices
