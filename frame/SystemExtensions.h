#pragma once
// SystemExtensions: small map and list helpers of the log lines and the role lists.
//  - MapToString: "key-value | " for each entry in the map's order ("" for no map); flags print True/False.
//  - GetMapValue: the value, or the value type's default when the map is absent or lacks the key.
//  - Replace: false for no map; else the key holds exactly one entry, the new value.
//  - ReBuild: the same list when absent or already at least `count` long; else a new list of exactly
//    `count` items, item i being old item i modulo the old length. An empty list cannot be padded and is
//    returned as it is: the caller sees it is still short and reports it.
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "frame/Format.h"

namespace SystemExtensions {

template <class Map>
std::string MapToString(const Map* map) {
    if (!map) return "";
    std::string out;
    for (const auto& [key, value] : *map) out += QFrame::ToText(key) + "-" + QFrame::ToText(value) + " | ";
    return out;
}

template <class Map>
std::string MapToString(const Map& map) {
    return MapToString(&map);
}

template <class Map>
using MapValueOf = std::decay_t<decltype(std::declval<const Map&>().begin()->second)>;

template <class Map, class Key>
MapValueOf<Map> GetMapValue(const Map* map, const Key& key) {
    if (!map) return MapValueOf<Map>{};
    auto it = map->find(key);
    return it == map->end() ? MapValueOf<Map>{} : it->second;
}

template <class Map, class Key, class Value>
bool Replace(Map* map, const Key& key, const Value& value) {
    if (!map) return false;
    map->erase(key);
    (*map)[key] = value;
    return true;
}

template <class T>
std::shared_ptr<std::vector<T>> ReBuild(const std::shared_ptr<std::vector<T>>& list, std::size_t count) {
    if (!list || list->size() >= count || list->empty()) return list;
    auto padded = std::make_shared<std::vector<T>>();
    padded->reserve(count);
    for (std::size_t i = 0; i < count; ++i) padded->push_back((*list)[i % list->size()]);
    return padded;
}

}  // namespace SystemExtensions
