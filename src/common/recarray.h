// A growable array whose items never move, so that callers may keep plain pointers to them. It grows by whole chunks.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace ovx {

template <class Item>
struct RecordArray {
    size_t items_per_chunk = 32;
    size_t count = 0;
    std::vector<std::unique_ptr<Item[]>> chunks{};

    Item& operator[](size_t index) const { return chunks[index / items_per_chunk][index % items_per_chunk]; }

    struct Iterator {
        const RecordArray* array;
        size_t index;

        Item& operator*() const { return (*array)[index]; }
        void operator++() { ++index; }
        bool operator==(const Iterator&) const = default;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, count}; }
};

template <class Item>
RecordArray<Item> recarray_create(size_t items_per_chunk) {
    return {.items_per_chunk = items_per_chunk};
}

template <class Item>
Item& recarray_append(RecordArray<Item>& array, std::type_identity_t<Item> item = {}) {
    if (array.count == array.chunks.size() * array.items_per_chunk) {
        array.chunks.push_back(std::make_unique<Item[]>(array.items_per_chunk));
    }
    return array[array.count++] = std::move(item);
}

template <class Item>
size_t recarray_count(const RecordArray<Item>& array) {
    return array.count;
}

// Null when there is no such item.
template <class Item>
Item* recarray_get(const RecordArray<Item>& array, size_t index) {
    return index < array.count ? &array[index] : nullptr;
}

// -1 when no item lies at that address.
template <class Item>
int recarray_index_of(const RecordArray<Item>& array, const void* address) {
    for (size_t index = 0; index < array.count; ++index) {
        if (&array[index] == address) return static_cast<int>(index);
    }
    return -1;
}

// The first item that is wanted, or null.
template <class Item, class Predicate>
Item* recarray_find(const RecordArray<Item>& array, Predicate is_wanted) {
    for (Item& item : array) {
        if (is_wanted(item)) return &item;
    }
    return nullptr;
}

// Empties the array, releasing what its items own, and keeps the chunks for the next items.
template <class Item>
void recarray_clear(RecordArray<Item>& array) {
    for (Item& item : array) item = {};
    array.count = 0;
}

// Frees the chunks now, rather than with the array, which stays usable.
template <class Item>
void recarray_destroy(RecordArray<Item>& array) {
    array = recarray_create<Item>(array.items_per_chunk);
}

}  // namespace ovx
