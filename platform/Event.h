#pragma once
// One multi-subscriber event type. Invoke runs over a snapshot of the listeners, so a listener may
// subscribe, unsubscribe (itself or others) or destroy objects during the call; a listener removed during
// the call and not yet reached is skipped.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;
    using Token = int;

    Token Subscribe(Listener fn) {
        auto e = std::make_shared<Entry>(Entry{++next_, std::move(fn), true});
        entries_.push_back(e);
        return e->token;
    }
    // Removes one listener; a token that is not subscribed changes nothing. Returns whether it was found.
    bool Unsubscribe(Token token) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->token == token) {
                (*it)->live = false;
                entries_.erase(it);
                return true;
            }
        }
        return false;
    }
    void Clear() {
        for (auto& e : entries_) e->live = false;
        entries_.clear();
    }
    int Count() const { return static_cast<int>(entries_.size()); }
    bool Empty() const { return entries_.empty(); }

    void Invoke(Args... args) const {
        auto snapshot = entries_;
        for (auto& e : snapshot)
            if (e->live) e->fn(args...);
    }
    void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

private:
    struct Entry {
        Token token;
        Listener fn;
        bool live;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    Token next_ = 0;
};

}  // namespace platform
