#pragma once

#include <QtGlobal>

#include <limits>
#include <vector>

namespace vellora::plist {

// Open-addressing hash table from a 64-bit key hash to an object index, for the writer's
// uniquing of millions of objects. The caller confirms a match with its own comparison against
// the object already stored, so keys are neither copied nor reference-counted.
class IndexTable
{
public:
    static constexpr quint32 None = std::numeric_limits<quint32>::max();

    // Returns the slot for the key: holding the index of an equal object, or None where a new
    // index is to be stored. The reference stays valid until the next call.
    template <typename Equal> quint32 &slot(quint64 hash, Equal &&isEqual)
    {
        if (2 * (m_used + 1) > m_slots.size())
            grow();
        const quint64 mixed = mix(hash);
        for (size_t i = size_t(mixed) & m_mask;; i = (i + 1) & m_mask) {
            Slot &s = m_slots[i];
            if (s.index == None) {
                ++m_used;
                s.hash = mixed;
                return s.index;
            }
            if (s.hash == mixed && isEqual(s.index))
                return s.index;
        }
    }

private:
    struct Slot
    {
        quint64 hash = 0;
        quint32 index = None;
    };

    // Spreads the bits (the finalizer of MurmurHash3), since keys such as small integers or
    // pointers differ only in a few bits.
    static quint64 mix(quint64 h)
    {
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        h ^= h >> 33;
        return h;
    }

    void grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? 1024 : 2 * old.size(), Slot());
        m_mask = m_slots.size() - 1;
        for (const Slot &s : old) {
            if (s.index == None)
                continue;
            size_t i = size_t(s.hash) & m_mask;
            while (m_slots[i].index != None)
                i = (i + 1) & m_mask;
            m_slots[i] = s;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_used = 0;
};

} // namespace vellora::plist
