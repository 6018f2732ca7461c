#pragma once

#include <QVariant>

// Values one after the other in one allocation, each made in its place as it is read: a list's
// rows hold hundreds of thousands of them, and making every slot null first and then replacing it
// showed as 4 % of a whole list's read.
class ValueArray {
public:
    ValueArray() = default;
    ~ValueArray();
    ValueArray(ValueArray&& other) noexcept;
    ValueArray& operator=(ValueArray&& other) noexcept;
    ValueArray(const ValueArray& other);
    ValueArray& operator=(const ValueArray& other);

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const QVariant& at(qsizetype i) const { return m_data[i]; }
    QVariant& operator[](qsizetype i) { return m_data[i]; }
    void reserve(qsizetype capacity);
    // Room for `count` more values past the end, not yet made: the caller makes each of them there
    // (placement new) and then calls grown(count).
    QVariant* room(qsizetype count);
    void grown(qsizetype count) { m_size += count; }
    void append(QVariant&& value);
    // Drops the values from `size` on.
    void truncate(qsizetype size);
    void clear();

private:
    QVariant* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};
