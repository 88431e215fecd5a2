/*
 * Manages wide strings kept in one heap block each: a header, then the characters and a
 * terminating zero. Every change builds a fresh block and installs it through Replace, which
 * releases the block held before, while Share and AttachData take another reference to an existing
 * block. Static blocks are never freed or written; Truncate copies them instead. When allocation
 * fails, a no-memory error is recorded and the call returns FALSE or null, leaving the string as
 * it was.
 */
#include "Lib_cpp/core/String.h"

#include "Lib_cpp/core/Diag.h"
#include "platform/base/Error.h"
#include "platform/base/Text.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

// Sets both the system last error and the library's error kind, so a caller checking either one
// sees the failure.
void IxRecordNoMemory()
{
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    IxRecordError(IXERR_NOMEMORY);
}

IxStringData* IxString::NewBlock(std::size_t n)
{
    // Lengths are int-sized; anything beyond cannot be held.
    if (n > static_cast<std::size_t>(std::numeric_limits<int>::max() - 1)) {
        IxRecordNoMemory();
        return nullptr;
    }
    // The header and the characters in one allocation: a string costs one
    // trip to the heap, not two.
    void* memory = std::malloc(sizeof(IxStringData) + (n + 1) * sizeof(WCHAR));
    if (!memory) {
        IxRecordNoMemory();
        return nullptr;
    }
    auto* block = new (memory) IxStringData;
    // The characters start right after the header, so for n = 3 the single block holds the header
    // and four WCHARs, the last being the terminator.
    block->m_pszData = reinterpret_cast<LPWSTR>(block + 1);
    block->m_nSize = static_cast<int>(n);
    block->m_pszData[n] = 0;
    return block;
}

IxStringData* IxString::CopyBlock(const WCHAR* chars, std::size_t n)
{
    IxStringData* block = NewBlock(n);
    // With zero characters the copy is skipped; NewBlock has already written the terminator.
    if (block && n)
        std::memcpy(block->m_pszData, chars, n * sizeof(WCHAR));
    return block;
}

void IxString::FreeBlock(IxStringData* block) noexcept
{
    if (block->m_bStatic)
        return;
    block->~IxStringData();
    std::free(block);
}

void IxString::Replace(IxStringData* block) noexcept
{
    // The new block is stored before the old one is released, so the object never points at a
    // released block.
    IxStringData* old = m_pData;
    m_pData = block;
    ReleaseData(old);
}

IxString::IxString(LPCWSTR text)
{
    if (text)
        m_pData = CopyBlock(text, platform::TextLength(text));
}

IxString::IxString(WCHAR ch)
{
    m_pData = CopyBlock(&ch, 1);
}

IxString::IxString(IxStringData* block) noexcept : m_pData(block)
{
    AddRef(block);
}

IxString& IxString::operator=(const IxString& other) noexcept
{
    Share(other);
    return *this;
}

IxString& IxString::operator=(IxString&& other) noexcept
{
    if (this != &other) {
        IxStringData* block = other.m_pData;
        // The reference moves rather than being copied, so no count changes and the other string
        // no longer holds the block.
        other.m_pData = nullptr;
        Replace(block);
    }
    return *this;
}

BOOL IxString::Assign(LPCWSTR text)
{
    if (!text) {
        Release();
        return TRUE;
    }
    IxStringData* block = CopyBlock(text, platform::TextLength(text));
    if (!block)
        return FALSE;
    Replace(block);
    return TRUE;
}

BOOL IxString::AssignChars(const WCHAR* chars, int count)
{
    // A null pointer or a non-positive count clears the string instead of building an empty block.
    if (count <= 0 || !chars) {
        Release();
        return TRUE;
    }
    IxStringData* block = CopyBlock(chars, static_cast<std::size_t>(count));
    if (!block)
        return FALSE;
    Replace(block);
    return TRUE;
}

void IxString::Share(const IxString& other) noexcept
{
    AttachData(other.m_pData);
}

void IxString::AttachData(IxStringData* block) noexcept
{
    // The reference is taken before Replace releases the held block, so attaching the block this
    // string already holds keeps it alive.
    AddRef(block);
    Replace(block);
}

BOOL IxString::Append(const WCHAR* chars, int n)
{
    if (!chars || n < 0)
        n = 0;
    // Length counts up to the first zero, so after a Truncate it is the shortened length, not
    // m_nSize. Appending "cd" (n = 2) to "ab" builds a block of 4.
    std::size_t old = static_cast<std::size_t>(Length());
    IxStringData* block = NewBlock(old + static_cast<std::size_t>(n));
    if (!block)
        return FALSE;
    if (old)
        std::memcpy(block->m_pszData, Text(), old * sizeof(WCHAR));
    if (n)
        std::memcpy(block->m_pszData + old, chars, static_cast<std::size_t>(n) * sizeof(WCHAR));
    Replace(block);
    return TRUE;
}

LPWSTR IxString::AllocBuffer(int n)
{
    IxStringData* block = NewBlock(n > 0 ? static_cast<std::size_t>(n) : 0);
    if (!block)
        return nullptr;
    // m_nSize keeps the capacity n, while the text reads as empty until the caller fills the
    // buffer.
    block->m_pszData[0] = 0;
    Replace(block);
    return block->m_pszData;
}

void IxString::Truncate(int i)
{
    // Bounds are checked against the block's size, not its current length.
    if (!m_pData || i < 0 || i > m_pData->m_nSize)
        return;
    if (m_pData->m_bStatic) {
        // A static text lives in read-only data: this handle gets its own
        // shortened copy instead.
        if (i < Length()) {
            if (IxStringData* block = CopyBlock(m_pData->m_pszData, static_cast<std::size_t>(i)))
                Replace(block);
        }
        return;
    }
    m_pData->m_pszData[i] = 0;
}

int IxString::Length() const noexcept
{
    return m_pData ? static_cast<int>(platform::TextLength(m_pData->m_pszData)) : 0;
}

BOOL IxString::Equals(const IxString& other) const noexcept
{
    // The same block, including two null ones, counts as equal without comparing text.
    return m_pData == other.m_pData || lstrcmpW(Text(), other.Text()) == 0;
}

BOOL IxString::Equals(LPCWSTR text) const noexcept
{
    return lstrcmpW(Text(), text) == 0;
}
