// IxListenScope: the codes a receiver hears, as one filter it registers
// with the kernel while it listens, and the ids it is subscribed to
// meanwhile (keys, a model's notifications). It listens from its owner's
// attach to its detach (Follow) or as its owner turns it on and off
// (Listen), and drops both when it goes, so a receiver cannot be left
// behind in the kernel's lists. The filter and the ids are set before the
// first listen; the kernel keeps the filter's address while it is
// registered.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/kernel/ActionRouter.h"
#include "Lib_cpp/kernel/Receiver.h"
#include "platform/base/Types.h"

#include <initializer_list>
#include <span>
#include <vector>

class IxListenScope {
public:
    // A code heard with its kind (0: any kind).
    struct Row {
        int code;
        int kind;
    };

    IxListenScope() { m_filter.push_back(0); }
    IxListenScope(std::initializer_list<Row> rows);
    // The filter of an action table's rows.
    template <class Owner>
    explicit IxListenScope(std::span<const ActionRoute<Owner>> routes) : m_filter(BuildActionFilter(routes))
    {
    }
    ~IxListenScope();
    IxListenScope(const IxListenScope&) = delete;
    IxListenScope& operator=(const IxListenScope&) = delete;

    // Adds codes to the filter; ignored while the scope listens.
    void Hear(int code, int kind);
    void Hear(std::initializer_list<Row> rows);
    void Hear(std::span<const Row> rows);
    // Adds ids the receiver is subscribed to while the scope listens; an id
    // it holds already is not added again (a receiver subscribed twice
    // would hear each notice twice). Ignored while it listens.
    void Subscribe(int id);
    void Subscribe(std::span<const int> ids);
    // Registers the filter for the receiver (on) or drops it (off: the
    // receiver may be null, the scope drops the one it listens for); a
    // second call alike does nothing.
    void Listen(IxReceiver* receiver, BOOL on);
    // Listens on the element's attach event and stops on its detach event;
    // other events pass.
    void Follow(IxReceiver* receiver, int event);
    BOOL IsListening() const { return m_pReceiver != nullptr; }
    // Whether the filter lets the action through.
    BOOL Hears(int code, int kind) const;
    // The zero-ended filter.
    const DWORD* Filter() const { return m_filter.data(); }

private:
    BOOL HasRows() const { return m_filter.size() > 1; }

    std::vector<DWORD> m_filter; // zero-ended
    std::vector<int> m_subscribed;
    IxReceiver* m_pReceiver = nullptr;
};
