#include "platform/gfx/PictureBudgetInternal.h"

#include "platform/gfx/GdiInternal.h"

namespace platform {

PictureBudget& PictureBudget::Get()
{
    // Never destroyed: bitmaps still in the object table at exit leave it
    // after the program's statics are gone.
    static PictureBudget* const budget = new PictureBudget;
    return *budget;
}

void PictureBudget::Decoded(const BitmapObject& picture, std::size_t bytes)
{
    std::lock_guard hold(m_lock);
    ++m_counts.decoded;
    ForgetLocked(picture);
    m_where[&picture] = m_order.insert(m_order.end(), Entry{&picture, bytes});
    m_bytes += bytes;
    TrimLocked(&picture);
}

void PictureBudget::Used(const BitmapObject& picture)
{
    std::lock_guard hold(m_lock);
    auto it = m_where.find(&picture);
    if (it != m_where.end())
        m_order.splice(m_order.end(), m_order, it->second);
}

void PictureBudget::Forget(const BitmapObject& picture)
{
    std::lock_guard hold(m_lock);
    ForgetLocked(picture);
}

void PictureBudget::ForgetLocked(const BitmapObject& picture)
{
    auto it = m_where.find(&picture);
    if (it == m_where.end())
        return;
    m_bytes -= it->second->bytes;
    m_order.erase(it->second);
    m_where.erase(it);
}

std::size_t PictureBudget::Trim()
{
    std::lock_guard hold(m_lock);
    return TrimLocked(nullptr);
}

std::size_t PictureBudget::TrimLocked(const BitmapObject* keep)
{
    std::size_t given = 0;
    // Oldest first; a picture in use now is passed over and stays where it
    // is in the order, to be given back at a later trim.
    for (auto it = m_order.begin(); it != m_order.end() && m_bytes > m_limit;) {
        const Entry entry = *it++;
        if (entry.picture == keep)
            continue;
        const BitmapObject::GiveBack result = entry.picture->TryGiveBack();
        if (result == BitmapObject::GiveBack::InUse)
            continue;
        if (result == BitmapObject::GiveBack::Done) {
            ++m_counts.givenBack;
            given += entry.bytes;
        }
        ForgetLocked(*entry.picture);
    }
    return given;
}

std::size_t PictureBudget::SetLimit(std::size_t bytes)
{
    std::lock_guard hold(m_lock);
    const std::size_t before = m_limit;
    m_limit = bytes;
    return before;
}

std::size_t PictureBudget::Bytes() const
{
    std::lock_guard hold(m_lock);
    return m_bytes;
}

PictureBudget::Counts PictureBudget::Totals() const
{
    std::lock_guard hold(m_lock);
    return m_counts;
}

} // namespace platform
