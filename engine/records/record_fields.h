#pragma once
// A record lists its stored members once, in archive order, as a tuple of member pointers (its static
// `Fields()`); copying, saving and loading all walk that one list, so that they cannot drift apart. A
// member is stored as one 32-bit int, or as a font record.
#include <cstddef>
#include <cstdint>
#include <tuple>

#include "platform/archive.h"
#include "platform/log_font.h"

namespace skenvara {
namespace record_fields {

inline void Write(ArchiveWriter& ar, int32_t value) {
    ar.WriteInt(value);
}
inline void Write(ArchiveWriter& ar, uint32_t value) {
    ar.WriteInt(static_cast<int32_t>(value));
}
inline void Write(ArchiveWriter& ar, const LogFont& font) {
    ar.WriteLogFont(font);
}
inline void Read(ArchiveReader& ar, int32_t& value) {
    value = ar.ReadInt();
}
inline void Read(ArchiveReader& ar, uint32_t& value) {
    value = static_cast<uint32_t>(ar.ReadInt());
}
inline void Read(ArchiveReader& ar, LogFont& font) {
    font = ar.ReadLogFont();
}

}  // namespace record_fields

template <class Record, class Fields>
void CopyFields(Record& to, const Record& from, const Fields& fields) {
    std::apply([&](auto... member) { ((to.*member = from.*member), ...); }, fields);
}

template <class Record, class Fields>
void SaveFields(ArchiveWriter& ar, const Record& record, const Fields& fields) {
    std::apply([&](auto... member) { (record_fields::Write(ar, record.*member), ...); }, fields);
}

// Reads the members [first, last) of the list in order: older layouts store only a stretch of it.
template <class Record, class Fields>
void LoadFields(ArchiveReader& ar, Record& record, const Fields& fields, size_t first = 0,
                size_t last = std::tuple_size_v<Fields>) {
    std::apply(
        [&](auto... member) {
            size_t index = 0;
            ((index >= first && index < last ? record_fields::Read(ar, record.*member) : void(), ++index),
             ...);
        },
        fields);
}

}  // namespace skenvara
