// Weak, generation-checked handles to framework objects.
//
// An object that others may need to name after it could be gone (a worker
// whose report is still queued, a control whose picture is still decoding)
// derives from IxWeakTarget; every IxObject and every element does.
// IxWeakRef<T> names such an object without owning it or keeping it alive.
//
// A handle is one word: a slot of the process's handle table and the slot's
// generation. An object gets its slot when the first handle to it is made;
// when it is destroyed (or calls RetireWeakRefs) the slot is freed and its
// generation moves on. A handle made before therefore resolves to null from
// then on, also when a later object reuses the slot or is built at the same
// address: an old handle can never reach a new object. Get() also answers
// null for a word that is not a handle at all, and for a live object that is
// not a T.
//
// Threads. A handle is a plain value: it may be made, copied and kept on
// any thread, and it crosses threads and message queues as its word (Word on
// the sending side, Adopt on the receiving side). A word carries no
// ownership: a word that is posted and never adopted costs nothing. Get()
// answers the object only while it lives, and the pointer it answers stays
// good only while nothing deletes the object: resolve a handle on the thread
// that deletes the object. For a worker's report that is the thread that
// receives it (the user-interface thread, which also deletes the workers).
//
// The word is 64 bits: the slot in the low kIxWeakSlotBits bits (slot 0 is
// never used, so the word 0 is the empty handle), the generation above.
#pragma once

#include "platform/base/Types.h"

#include <atomic>
#include <cstddef>

inline constexpr int kIxWeakSlotBits = 24;

class IxWeakTarget {
public:
    IxWeakTarget(const IxWeakTarget&) = delete;
    IxWeakTarget& operator=(const IxWeakTarget&) = delete;

    // Slots in use in the process (diagnostics and tests).
    static std::size_t SlotsInUse();

protected:
    IxWeakTarget() = default;
    // Frees the slot: every handle to this object resolves to null.
    virtual ~IxWeakTarget();

    // Frees the slot now (the destructor does it at the latest); a class
    // whose object must stop being reachable before its own destructor's
    // work begins calls it first. A handle made afterwards takes a new slot.
    void RetireWeakRefs();

private:
    template <class T> friend class IxWeakRef;

    // The object's word, taking a slot on first use; 0 when the table is
    // full.
    LPARAM WeakWord();
    // The live object a word names, or null.
    static IxWeakTarget* Resolve(LPARAM word);

    std::atomic<LPARAM> m_weakWord{0};
};

template <class T> class IxWeakRef {
public:
    IxWeakRef() = default;
    // A handle to the object (empty for null).
    explicit IxWeakRef(T* object) : m_word(object ? static_cast<IxWeakTarget*>(object)->WeakWord() : 0) {}

    // The object while it lives and is a T; null otherwise. See the
    // threading rule above.
    T* Get() const { return m_word ? dynamic_cast<T*>(IxWeakTarget::Resolve(m_word)) : nullptr; }
    bool IsEmpty() const { return m_word == 0; }

    // The handle as a message word (0 for an empty one).
    LPARAM Word() const { return m_word; }
    // The handle a word names: what Word gave, on any thread.
    static IxWeakRef Adopt(LPARAM word)
    {
        IxWeakRef ref;
        ref.m_word = word;
        return ref;
    }

    friend bool operator==(const IxWeakRef& a, const IxWeakRef& b) { return a.m_word == b.m_word; }

private:
    LPARAM m_word = 0;
};
