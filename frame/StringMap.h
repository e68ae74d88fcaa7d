/*
 * Pairs sit in one vector, and a key occurs at most once because operator[] looks it up before
 * appending. Lookups share find, a linear scan over the keys. The key inside a pair is const, so
 * pairs cannot be assigned over one another; copy assignment and erase therefore build a second
 * vector and swap it in.
 */
#pragma once
// A map of text to text that keeps insertion order (profiles, result maps, host texts). Small maps only:
// lookups walk the list.
#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QFrame {

class StringMap {
public:
    using value_type = std::pair<const std::string, std::string>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    StringMap() = default;
    // A repeated key keeps its first place and takes its last value: {a,1}, {b,2}, {a,3} gives
    // a=3, b=2.
    StringMap(std::initializer_list<std::pair<std::string, std::string>> items) {
        for (const auto& [k, v] : items) (*this)[k] = v;
    }
    StringMap(const StringMap& other) : items_(other.items_) {}
    StringMap(StringMap&&) noexcept = default;
    StringMap& operator=(const StringMap& other) {
        if (this != &other) {
            // Copying before the swap leaves this map unchanged if the copy throws.
            std::vector<value_type> copy(other.items_);
            items_.swap(copy);
        }
        return *this;
    }
    // The source ends up holding this map's old entries, not empty.
    StringMap& operator=(StringMap&& other) noexcept {
        items_.swap(other.items_);
        return *this;
    }

    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void clear() { items_.clear(); }

    iterator find(std::string_view key) {
        return std::find_if(items_.begin(), items_.end(), [&](const value_type& p) { return p.first == key; });
    }
    const_iterator find(std::string_view key) const {
        return std::find_if(items_.begin(), items_.end(), [&](const value_type& p) { return p.first == key; });
    }
    bool contains(std::string_view key) const { return find(key) != end(); }
    std::size_t count(std::string_view key) const { return contains(key) ? 1 : 0; }
    // A new key goes to the end; an existing one keeps its place.
    std::string& operator[](std::string_view key) {
        auto it = find(key);
        if (it != end()) return it->second;
        // Growth may reallocate, so references and iterators obtained earlier must not be used
        // after adding a key.
        items_.emplace_back(std::string(key), std::string());
        return items_.back().second;
    }
    const std::string& at(std::string_view key) const {
        auto it = find(key);
        if (it == end()) throw std::out_of_range("no key '" + std::string(key) + "'");
        return it->second;
    }
    // The value, or `fallback` when the key is absent.
    std::string get(std::string_view key, const std::string& fallback = "") const {
        // The result is a copy, so unlike the reference from at() it survives later changes to the
        // map.
        auto it = find(key);
        return it == end() ? fallback : it->second;
    }
    bool erase(std::string_view key) {
        auto it = find(key);
        if (it == end()) return false;
        std::vector<value_type> rest;
        rest.reserve(items_.size() - 1);
        // Const keys are copied while values are moved; the remaining entries keep their order.
        for (auto i = items_.begin(); i != items_.end(); ++i)
            if (i != it) rest.emplace_back(i->first, std::move(i->second));
        items_.swap(rest);
        return true;
    }
    // Order counts: the same pairs inserted in another order compare unequal.
    bool operator==(const StringMap& other) const { return items_ == other.items_; }

private:
    std::vector<value_type> items_;
};

}  // namespace QFrame
