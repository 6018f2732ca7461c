/*
 * Keeps QVariants in one malloc'd block with a separate size and capacity. reserve grows the block
 * by realloc, room and grown let callers make values in place, and truncate and clear destroy
 * values from the end without freeing the block. Copies make each value anew, while moves take the
 * block and leave the source empty.
 */
#include "ValueArray.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

// A QVariant may be moved by copying its bytes (Qt declares it relocatable), so the array grows
// with realloc.
static_assert(QTypeInfo<QVariant>::isRelocatable);

ValueArray::~ValueArray() {
    clear();
    std::free(m_data);
}

ValueArray::ValueArray(ValueArray&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)) {}

ValueArray& ValueArray::operator=(ValueArray&& other) noexcept {
    if (this != &other) {
        clear();
        std::free(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

ValueArray::ValueArray(const ValueArray& other) {
    *this = other;
}

ValueArray& ValueArray::operator=(const ValueArray& other) {
    if (this != &other) {
        clear();
        reserve(other.m_size);
        // Storage from reserve holds no live values, so each copy is placement-constructed rather
        // than assigned.
        for (qsizetype i = 0; i < other.m_size; ++i) new (m_data + i) QVariant(other.m_data[i]);
        m_size = other.m_size;
    }
    return *this;
}

void ValueArray::reserve(qsizetype capacity) {
    if (capacity <= m_capacity) return;
    void* grown = std::realloc(static_cast<void*>(m_data), size_t(capacity) * sizeof(QVariant));
    Q_CHECK_PTR(grown);
    m_data = static_cast<QVariant*>(grown);
    m_capacity = capacity;
}

QVariant* ValueArray::room(qsizetype count) {
    // Growth at least doubles: with size 4 and capacity 4, room(1) reserves max(5, 8) = 8, so
    // appends cost amortized constant time.
    if (m_size + count > m_capacity) reserve(std::max(m_size + count, 2 * m_capacity));
    return m_data + m_size;
}

void ValueArray::append(QVariant&& value) {
    new (room(1)) QVariant(std::move(value));
    grown(1);
}

void ValueArray::truncate(qsizetype size) {
    while (m_size > size) m_data[--m_size].~QVariant();
}

void ValueArray::clear() {
    truncate(0);
}
