#pragma once

// The results of the last few calls of a function whose result depends on its arguments
// alone: asked again with the same arguments, it finds its result instead of working it out
// again. The oldest gives way to a new one. Safe to use from several threads.

#include <array>
#include <cstddef>
#include <mutex>
#include <optional>

namespace tv {

template <class Key, class Value, size_t N>
class RecentResults {
public:
    std::optional<Value> find(const Key& key) const
    {
        const std::lock_guard<std::mutex> hold(lock_);
        for (const Entry& e : entries_)
            if (e.used && e.key == key) return e.value;
        return std::nullopt;
    }
    void remember(Key key, Value value)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        entries_[next_] = {std::move(key), std::move(value), true};
        next_ = (next_ + 1) % N;
    }

private:
    struct Entry {
        Key key{};
        Value value{};
        bool used = false;
    };
    mutable std::mutex lock_;
    std::array<Entry, N> entries_;
    size_t next_ = 0;
};

} // namespace tv
