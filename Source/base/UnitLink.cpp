/*
 * Holds the process's shared driver handles and state words, and tells subscribers when a word
 * changes. Subscribe returns a move-only Subscription that removes its entry by id when it is
 * destroyed or assigned over. CUnitStateWriter writes the words through Set, which ignores
 * unchanged values and calls the subscribers from a copy of the list.
 */
#include "Source/base/UnitLink.h"

#include "platform/io/ConnectionDriver.h"
#include "platform/io/RawDisk.h"

#include <algorithm>
#include <utility>

// The source is nulled, so only one token ever unsubscribes this id.
CUnitLink::Subscription::Subscription(Subscription&& other) noexcept
    : m_link(std::exchange(other.m_link, nullptr)), m_id(other.m_id)
{
}

CUnitLink::Subscription& CUnitLink::Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        if (m_link)
            m_link->Unsubscribe(m_id);
        m_link = std::exchange(other.m_link, nullptr);
        m_id = other.m_id;
    }
    return *this;
}

CUnitLink::Subscription::~Subscription()
{
    if (m_link)
        m_link->Unsubscribe(m_id);
}

void CUnitLink::OpenDevices()
{
    m_hMicom.Open(u"NEC1:");
    m_hAudio.Open(u"ASP1:");
    m_hConnection.Open(u"CST1:");
}

void CUnitLink::CloseDevices()
{
    m_hMicom.CloseHandleSafe();
    m_hAudio.CloseHandleSafe();
    m_hConnection.CloseHandleSafe();
    m_hRemote.CloseHandleSafe();
    m_hDmb.CloseHandleSafe();
}

CUnitLink::Subscription CUnitLink::Subscribe(Notice notice) const
{
    // Ids are handed out in rising order, so Unsubscribe's erase matches only this subscriber's
    // entry.
    const int id = m_nextId++;
    m_subscribers.push_back({id, std::move(notice)});
    return Subscription(this, id);
}

void CUnitLink::Unsubscribe(int id) const
{
    std::erase_if(m_subscribers, [id](const Subscriber& s) { return s.id == id; });
}

void CUnitLink::Set(UnitState state, int value)
{
    int& word = m_states[Index(state)];
    if (word == value)
        return;
    word = value;
    // A notice may subscribe or unsubscribe: run over a copy.
    const std::vector<Subscriber> subscribers = m_subscribers;
    // Because the loop runs over a copy, a subscriber removed during it still gets this change,
    // and one added during it does not.
    for (const Subscriber& s : subscribers)
        s.notice(state, value);
}

CUnitLink& GetUnitLink()
{
    // Never destroyed: handles are closed by the main window, not at exit.
    static CUnitLink* link = new CUnitLink;
    return *link;
}

void CUnitStateWriter::Reset()
{
    // This goes through Set, so subscribers hear about each word that was non-zero.
    for (std::size_t i = 0; i < static_cast<std::size_t>(UnitState::Count); ++i)
        Set(static_cast<UnitState>(i), 0);
}

BOOL CUnitLink::IsDiscInSlot()
{
    BYTE status[kTiltStatusSize] = {};
    DWORD got = 0;
    const BOOL read = m_hConnection.Ioctl(static_cast<DWORD>(ConnectionIoctl::TiltStatus), nullptr, 0, status,
                                          sizeof(status), &got);
    // A failed read, or one that returns fewer than four bytes past the disc word's offset,
    // answers FALSE.
    return read && got >= kTiltDiscWordOffset + 4 && platform::GetRawWord(status + kTiltDiscWordOffset) != 0;
}
