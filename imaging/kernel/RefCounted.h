#pragma once

#include <atomic>
#include <utility>

namespace Kesto {

// Locking policy of RefCounted: the count is an atomic read-modify-write, so holders on
// different threads may take and drop the object at once.
struct MultiThreadedLocks {
};

template <class Locks>
class RefCounted;

// An intrusively counted, polymorphic object. The count starts at 0; each holder adds 1
// when it takes the object, and the holder whose release finds the old count 1 deletes it.
template <>
class RefCounted<MultiThreadedLocks> {
public:
    RefCounted() = default;
    // A copy is a new object: it starts without holders.
    RefCounted(const RefCounted &) {}
    RefCounted &operator=(const RefCounted &) { return *this; }
    virtual ~RefCounted() = default;

    void addRef() const { count_.fetch_add(1, std::memory_order_relaxed); }

    // Drops one reference; deletes the object when it was the last. Returns whether it did.
    bool release() const
    {
        if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
            return true;
        }
        return false;
    }

    int refCount() const { return count_.load(std::memory_order_acquire); }

private:
    mutable std::atomic<int> count_{0};
};

// Holder of one reference on a RefCounted object; empty when it holds none.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Takes a new reference on p.
    explicit RefPtr(T *p)
        : p_(p)
    {
        if (p_)
            p_->addRef();
    }
    RefPtr(const RefPtr &o)
        : RefPtr(o.p_)
    {
    }
    RefPtr(RefPtr &&o) noexcept
        : p_(std::exchange(o.p_, nullptr))
    {
    }
    template <class U>
    RefPtr(const RefPtr<U> &o)
        : RefPtr(o.get())
    {
    }
    ~RefPtr() { reset(); }

    RefPtr &operator=(RefPtr o) noexcept
    {
        swap(o);
        return *this;
    }

    void reset()
    {
        if (T *p = std::exchange(p_, nullptr))
            p->release();
    }
    void swap(RefPtr &o) noexcept { std::swap(p_, o.p_); }

    T *get() const { return p_; }
    T &operator*() const { return *p_; }
    T *operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

    friend bool operator==(const RefPtr &a, const RefPtr &b) { return a.p_ == b.p_; }
    friend bool operator!=(const RefPtr &a, const RefPtr &b) { return a.p_ != b.p_; }

private:
    T *p_ = nullptr;
};

template <class T, class... Args>
RefPtr<T> makeRef(Args &&...args)
{
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

} // namespace Kesto
