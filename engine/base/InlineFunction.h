#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, std::size_t Capacity = 48>
class InlineFunction;

// A move-only callable kept entirely inside the object: no heap, ever. Tweens, routines and the
// continuation queue store their callbacks in pooled records, and a std::function there would
// allocate for any capture beyond a couple of pointers. A callable that does not fit is a compile
// error rather than a hidden allocation: capture a pointer to a larger state instead.
template <class R, class... A, std::size_t Capacity>
class InlineFunction<R(A...), Capacity> {
public:
    InlineFunction() = default;
    InlineFunction(std::nullptr_t) {}

    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, InlineFunction> && std::is_invocable_r_v<R, D&, A...>>>
    InlineFunction(F&& f) {  // NOLINT: implicit on purpose, lambdas convert like they do to std::function
        Emplace<D>(std::forward<F>(f));
    }

    InlineFunction(InlineFunction&& other) noexcept { MoveFrom(other); }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { Reset(); }

    explicit operator bool() const { return _invoke != nullptr; }

    R operator()(A... args) const { return _invoke(const_cast<unsigned char*>(_storage), std::forward<A>(args)...); }

    void Reset() {
        if (_manage != nullptr) _manage(_storage, nullptr);
        _invoke = nullptr;
        _manage = nullptr;
    }

private:
    template <class D, class F>
    void Emplace(F&& f) {
        static_assert(sizeof(D) <= Capacity,
                      "The callable's captures do not fit the inline buffer: capture a pointer to the state instead.");
        static_assert(alignof(D) <= alignof(std::max_align_t), "Over-aligned callables are not supported.");
        static_assert(std::is_nothrow_move_constructible_v<D>, "The callable must be nothrow-movable.");
        ::new (static_cast<void*>(_storage)) D(std::forward<F>(f));
        _invoke = [](void* s, A... args) -> R { return (*static_cast<D*>(s))(std::forward<A>(args)...); };
        if constexpr (!std::is_trivially_copyable_v<D> || !std::is_trivially_destructible_v<D>) {
            // to == nullptr: destroy `from`; otherwise move `from` into `to` and destroy `from`.
            _manage = [](void* from, void* to) {
                D* source = static_cast<D*>(from);
                if (to != nullptr) ::new (to) D(std::move(*source));
                source->~D();
            };
        }
    }

    void MoveFrom(InlineFunction& other) noexcept {
        if (other._invoke == nullptr) return;
        if (other._manage != nullptr) {
            other._manage(other._storage, _storage);
        } else {
            for (std::size_t i = 0; i < Capacity; ++i) _storage[i] = other._storage[i];
        }
        _invoke = other._invoke;
        _manage = other._manage;
        other._invoke = nullptr;
        other._manage = nullptr;
    }

    alignas(std::max_align_t) unsigned char _storage[Capacity];
    R (*_invoke)(void*, A...) = nullptr;
    void (*_manage)(void*, void*) = nullptr;
};

}  // namespace engine
