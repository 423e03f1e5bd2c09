#pragma once

// Reference counting on both sides of the library boundary: ComPtr holds the
// library's objects, ComObject implements ours.

#include "core/engine/sevenzip/interfaces.h"

#include <atomic>
#include <tuple>
#include <type_traits>
#include <utility>

namespace bc::sevenzip {

template <typename T> class ComPtr
{
public:
    ComPtr() = default;
    explicit ComPtr(T *adopt) : m_p(adopt) {}
    ComPtr(const ComPtr &other) : m_p(other.m_p)
    {
        if (m_p)
            m_p->AddRef();
    }
    ComPtr(ComPtr &&other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ComPtr &operator=(ComPtr other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~ComPtr() { reset(); }

    void reset()
    {
        if (T *p = std::exchange(m_p, nullptr))
            p->Release();
    }
    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For out-parameters: releases what is held and hands out the slot.
    T **put()
    {
        reset();
        return &m_p;
    }
    void **putVoid() { return reinterpret_cast<void **>(put()); }

    template <typename U> ComPtr<U> query() const
    {
        ComPtr<U> result;
        if (m_p && m_p->QueryInterface(U::iid, result.putVoid()) != S_OK)
            result.reset();
        return result;
    }

private:
    T *m_p = nullptr;
};

namespace detail {

template <typename I> bool matchInterface(I *self, const GUID &iid, void **out)
{
    if (iid == I::iid) {
        *out = self;
        return true;
    }
    if constexpr (!std::is_same_v<I, IUnknown>)
        return matchInterface<typename I::Parent>(self, iid, out);
    return false;
}

} // namespace detail

// Implements IUnknown for a class that derives from the listed interfaces.
// The library may call from its own threads, so the count is atomic.
template <typename... Interfaces> class ComObject : public Interfaces...
{
public:
    ComObject() = default;
    ComObject(const ComObject &) = delete;
    ComObject &operator=(const ComObject &) = delete;

    HRESULT QueryInterface(const GUID &iid, void **out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        if (iid == IUnknown::iid) {
            *out = static_cast<IUnknown *>(static_cast<FirstInterface *>(this));
        } else if (!(detail::matchInterface<Interfaces>(static_cast<Interfaces *>(this), iid,
                                                        out) ||
                     ...)) {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~ComObject() = default;

private:
    using FirstInterface = std::tuple_element_t<0, std::tuple<Interfaces...>>;
    std::atomic<ULONG> m_refs{0};
};

// Creates an object and takes the first reference.
template <typename T, typename... Args> ComPtr<T> makeCom(Args &&...args)
{
    T *object = new T(std::forward<Args>(args)...);
    object->AddRef();
    return ComPtr<T>(object);
}

} // namespace bc::sevenzip
