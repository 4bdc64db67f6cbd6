#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// A typed multicast event. Handlers added as (object, member function) compare like delegates: the
// same pair removes them again, which is how components unsubscribe in their disable hooks.
// Handlers may add or remove handlers (and destroy things) while the event is being raised: removed
// handlers are skipped at once, added ones run from the next raise.
template <class... Args>
class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    template <class T, class R, class... P>
    void Add(T* target, R (T::*method)(P...)) {
        Push(MakeMember(target, method));
    }
    template <class T, class R, class... P>
    void Add(const T* target, R (T::*method)(P...) const) {
        Push(MakeMember(target, method));
    }
    template <class T, class R, class... P>
    bool Remove(T* target, R (T::*method)(P...)) {
        return RemoveMatching(MakeKey(target, method));
    }
    template <class T, class R, class... P>
    bool Remove(const T* target, R (T::*method)(P...) const) {
        return RemoveMatching(MakeKey(target, method));
    }

    // A free function compares by its address.
    void Add(void (*function)(Args...)) {
        Handler h;
        h.key = KeyOf(nullptr, &function, sizeof(function));
        h.call = [function](Args... args) { function(args...); };
        Push(std::move(h));
    }
    bool Remove(void (*function)(Args...)) { return RemoveMatching(KeyOf(nullptr, &function, sizeof(function))); }

    // A lambda or other callable gets an id back: keep it to remove the handler.
    using Id = std::size_t;
    template <class F>
    Id AddListener(F&& callable) {
        Handler h;
        Id id = ++_nextId;
        h.key = KeyOf(this, &id, sizeof(id));
        h.call = std::function<void(Args...)>(std::forward<F>(callable));
        Push(std::move(h));
        return id;
    }
    bool RemoveListener(Id id) { return RemoveMatching(KeyOf(this, &id, sizeof(id))); }

    void Clear() {
        for (auto& h : _handlers) h->removed = true;
        if (_raising == 0) _handlers.clear();
    }

    std::size_t Count() const {
        std::size_t n = 0;
        for (const auto& h : _handlers) n += h->removed ? 0 : 1;
        return n;
    }
    bool Empty() const { return Count() == 0; }

    void Invoke(Args... args) {
        ++_raising;
        const std::size_t count = _handlers.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Handlers live behind stable pointers and are only erased when no raise is running, so
            // a handler that adds or removes handlers cannot pull the callable from under us.
            Handler& h = *_handlers[i];
            if (!h.removed) h.call(args...);
        }
        if (--_raising == 0) Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    struct Key {
        const void* target = nullptr;
        unsigned char method[2 * sizeof(void*)] = {};
        bool operator==(const Key& o) const {
            return target == o.target && std::memcmp(method, o.method, sizeof(method)) == 0;
        }
    };
    struct Handler {
        Key key;
        std::function<void(Args...)> call;
        bool removed = false;
    };

    static Key KeyOf(const void* target, const void* bytes, std::size_t size) {
        Key k;
        k.target = target;
        std::memcpy(k.method, bytes, size < sizeof(k.method) ? size : sizeof(k.method));
        return k;
    }
    template <class T, class M>
    static Key MakeKey(T* target, M method) {
        static_assert(sizeof(M) <= sizeof(Key::method), "member pointer too large for a handler key");
        return KeyOf(target, &method, sizeof(M));
    }
    template <class T, class M>
    static Handler MakeMember(T* target, M method) {
        Handler h;
        h.key = MakeKey(target, method);
        h.call = [target, method](Args... args) { (target->*method)(args...); };
        return h;
    }
    bool RemoveMatching(const Key& key) {
        // Like delegate removal: the most recently added matching handler goes.
        for (std::size_t i = _handlers.size(); i-- > 0;) {
            if (!_handlers[i]->removed && _handlers[i]->key == key) {
                _handlers[i]->removed = true;
                if (_raising == 0) Compact();
                return true;
            }
        }
        return false;
    }
    void Compact() {
        std::erase_if(_handlers, [](const std::unique_ptr<Handler>& h) { return h->removed; });
    }
    void Push(Handler h) { _handlers.push_back(std::make_unique<Handler>(std::move(h))); }

    std::vector<std::unique_ptr<Handler>> _handlers;
    std::size_t _nextId = 0;
    int _raising = 0;
};

}  // namespace engine
