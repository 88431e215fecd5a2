#include "Lib_cpp/core/WeakRef.h"

#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Lock.h"

#include <cstdint>
#include <vector>

static_assert(sizeof(LPARAM) == 8, "a weak handle packs its slot and generation into a 64-bit word");

namespace {

constexpr std::uint64_t kSlotMask = (std::uint64_t{1} << kIxWeakSlotBits) - 1;
constexpr std::uint32_t kMaxSlot = static_cast<std::uint32_t>(kSlotMask);
// The generation fills the word up to bit 62, so that words stay positive.
constexpr std::uint64_t kMaxGeneration = (std::uint64_t{1} << (63 - kIxWeakSlotBits)) - 1;

struct Slot {
    IxWeakTarget* object = nullptr;
    std::uint64_t generation = 1;
    std::uint32_t nextFree = 0; // the next free slot while this one is free
};

// The handle table: slots by index (slot 0 unused), free slots chained from
// freeHead, most recently freed first. Made on first use and never destroyed:
// static objects may hand out handles and die at any time.
struct Table {
    IxLock lock;
    std::vector<Slot> slots{1};
    std::uint32_t freeHead = 0;
    std::size_t inUse = 0;
};

Table& TheTable()
{
    static Table* table = new Table;
    return *table;
}

LPARAM Compose(std::uint32_t slot, std::uint64_t generation)
{
    return static_cast<LPARAM>(generation << kIxWeakSlotBits | slot);
}

std::uint32_t SlotOf(LPARAM word)
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(word) & kSlotMask);
}

std::uint64_t GenerationOf(LPARAM word)
{
    return static_cast<std::uint64_t>(word) >> kIxWeakSlotBits;
}

// With the table's lock held: a free slot, or 0 when the table is full.
std::uint32_t TakeSlot(Table& table)
{
    if (table.freeHead) {
        std::uint32_t slot = table.freeHead;
        table.freeHead = table.slots[slot].nextFree;
        return slot;
    }
    if (table.slots.size() > kMaxSlot)
        return 0;
    table.slots.emplace_back();
    return static_cast<std::uint32_t>(table.slots.size() - 1);
}

} // namespace

IxWeakTarget::~IxWeakTarget()
{
    RetireWeakRefs();
}

void IxWeakTarget::RetireWeakRefs()
{
    if (!m_weakWord.load(std::memory_order_acquire))
        return;
    Table& table = TheTable();
    IxLockGuard hold(table.lock);
    const LPARAM word = m_weakWord.exchange(0, std::memory_order_acq_rel);
    if (!word)
        return;
    Slot& slot = table.slots[SlotOf(word)];
    slot.object = nullptr;
    slot.generation = slot.generation == kMaxGeneration ? 1 : slot.generation + 1;
    slot.nextFree = table.freeHead;
    table.freeHead = SlotOf(word);
    --table.inUse;
}

LPARAM IxWeakTarget::WeakWord()
{
    LPARAM word = m_weakWord.load(std::memory_order_acquire);
    if (word)
        return word;
    Table& table = TheTable();
    IxLockGuard hold(table.lock);
    word = m_weakWord.load(std::memory_order_acquire);
    if (word)
        return word;
    const std::uint32_t slot = TakeSlot(table);
    if (!slot) {
        NKDbgPrintfW(u"ERROR: [WEAKREF] the handle table is full, object=[0x%lx]\r\n", this);
        return 0;
    }
    table.slots[slot].object = this;
    ++table.inUse;
    word = Compose(slot, table.slots[slot].generation);
    m_weakWord.store(word, std::memory_order_release);
    return word;
}

IxWeakTarget* IxWeakTarget::Resolve(LPARAM word)
{
    const std::uint32_t slot = SlotOf(word);
    if (!slot)
        return nullptr;
    Table& table = TheTable();
    IxLockGuard hold(table.lock);
    if (slot >= table.slots.size() || table.slots[slot].generation != GenerationOf(word))
        return nullptr;
    return table.slots[slot].object;
}

std::size_t IxWeakTarget::SlotsInUse()
{
    Table& table = TheTable();
    IxLockGuard hold(table.lock);
    return table.inUse;
}
