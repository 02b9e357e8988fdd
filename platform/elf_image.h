#pragma once
// Reading the headers of an ELF program held in memory: how long the program is (so that bytes appended
// to it are found) and where a named section lies (so that data placed there by the program can be
// patched in a copy of it). Every table and section is checked against the bytes given; a foreign or
// truncated image is an error with a reason, never a read past the end.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace skenvara {

// The length of the ELF image at the start of `file`: the furthest end of its file header, program
// headers, section header table and the file contents of its segments and sections. That is the whole
// program as the linker (or strip) wrote it, so bytes appended after it are found without knowing the
// program's length in advance. nullopt with a reason when `file` is not a well-formed ELF image.
std::optional<uint64_t> ElfImageLength(std::span<const uint8_t> file, std::string* error = nullptr);

struct ElfSection {
    uint32_t type = 0;  // SHT_PROGBITS is 1, SHT_NOBITS 8
    uint64_t flags = 0;
    uint64_t offset = 0;  // in the file
    uint64_t size = 0;
};

constexpr uint32_t kElfSectionProgbits = 1;
constexpr uint32_t kElfSectionNobits = 8;  // .bss and the like: no bytes in the file

// The first section named `name` of the ELF image at the start of `file`, its bytes inside `file` unless
// it is of a type that takes none. nullopt with a reason when there is no such section or the headers or
// the section-name table are not well-formed.
std::optional<ElfSection> FindElfSection(std::span<const uint8_t> file, std::string_view name,
                                         std::string* error = nullptr);

// The shared libraries that the ELF image at the start of `file` names as needed (its DT_NEEDED entries),
// in order; empty when it names none or its dynamic section cannot be read.
std::vector<std::string> ElfNeededLibraries(std::span<const uint8_t> file);

// The program interpreter (the system's loader) that the image names; "" for none.
std::string ElfInterpreter(std::span<const uint8_t> file);

}  // namespace skenvara
