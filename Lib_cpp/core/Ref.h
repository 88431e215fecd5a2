// Owning references to the framework's counted objects.
//
// A counted object (a model, an image, a notify target, a link's owner …)
// has AddRef and Release and is made with one reference, its maker's.
// IxRef<T> holds one reference and drops it when it goes, is reset or is
// given another object, so the release of a held object is written once,
// here, and never by hand:
//
//     IxRef<IxSourceModel> m_pModel;                   // a member
//     m_pModel = IxRef<IxSourceModel>::Share(model);   // takes its own reference
//     auto image = IxRef<IxImage>::Adopt(LoadImage()); // takes over the maker's
//     auto target = IxMakeRef<IxNotifyTarget>(id);     // makes one (null: no memory)
//
// A raw pointer becomes an IxRef only by saying which of the two it is
// (Share or Adopt); an IxRef reads as its pointer (`m_pModel->X()`,
// `if (m_pModel)`, passing it where a T* is asked), so code that only uses
// the object does not change. Detach hands the reference on to a caller
// that takes over the maker's reference.
//
// Objects that are not counted are made with IxMakeNew, which answers null
// when memory runs out, like every other allocation of the unit; the owner
// it is handed to (a parent element, a list, a holder) deletes it.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

template <class T> class IxRef {
public:
    IxRef() = default;
    IxRef(std::nullptr_t) {}
    IxRef(const IxRef& other) : m_p(other.m_p) { AddRefOf(m_p); }
    IxRef(IxRef&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    // From a reference to a derived class.
    template <class U> IxRef(const IxRef<U>& other) : m_p(other.Get()) { AddRefOf(m_p); }
    template <class U> IxRef(IxRef<U>&& other) noexcept : m_p(other.Detach()) {}
    ~IxRef() { ReleaseOf(m_p); }

    IxRef& operator=(const IxRef& other)
    {
        IxRef(other).Swap(*this);
        return *this;
    }
    IxRef& operator=(IxRef&& other) noexcept
    {
        IxRef(std::move(other)).Swap(*this);
        return *this;
    }
    IxRef& operator=(std::nullptr_t)
    {
        Reset();
        return *this;
    }

    // Takes a reference of its own to the object (null: none).
    static IxRef Share(T* object)
    {
        AddRefOf(object);
        return IxRef(object);
    }
    // Takes over a reference the caller holds (a maker's, or one a look-up
    // answered with).
    static IxRef Adopt(T* object) { return IxRef(object); }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    operator T*() const& { return m_p; }
    // A temporary's pointer would outlive the reference: say Detach.
    operator T*() const&& = delete;

    // Drops the reference held.
    void Reset() { ReleaseOf(std::exchange(m_p, nullptr)); }
    // Hands the reference held to the caller, who must release it.
    [[nodiscard]] T* Detach() { return std::exchange(m_p, nullptr); }
    void Swap(IxRef& other) noexcept { std::swap(m_p, other.m_p); }

private:
    explicit IxRef(T* object) : m_p(object) {}
    static void AddRefOf(T* object)
    {
        if (object)
            object->AddRef();
    }
    static void ReleaseOf(T* object)
    {
        if (object)
            object->Release();
    }

    T* m_p = nullptr;
};

// IxRef<T>::Adopt with T read off the pointer: a local that holds what a
// look-up answered with (`auto fm = IxAdopt(GetFMRadioModel());`).
template <class T> IxRef<T> IxAdopt(T* object)
{
    return IxRef<T>::Adopt(object);
}

// Makes a counted object; its maker's reference goes to the IxRef. Null
// when memory runs out.
template <class T, class... A> IxRef<T> IxMakeRef(A&&... args)
{
    return IxRef<T>::Adopt(new (std::nothrow) T(std::forward<A>(args)...));
}

// Makes an object for an owner that deletes it; null when memory runs out.
template <class T, class... A> T* IxMakeNew(A&&... args)
{
    return new (std::nothrow) T(std::forward<A>(args)...);
}
