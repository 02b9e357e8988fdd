#pragma once
// Scene archives of older versions, written byte by byte from their record layouts: one text, one image,
// a Show of the text, a Media and a Play of it (the records whose layouts changed over the versions).
#include <cstdint>
#include <vector>

#include <string>

#include "platform/archive.h"

namespace skenvara::test {

ByteBuffer WriteOldScene(float version);

// The archive header with `version`, and a command's base record.
void WriteSceneHeader(ArchiveWriter& w, float version);
void WriteBaseRecord(ArchiveWriter& w, const std::string& label = "", int indent = 0, int disabled = 0);

}  // namespace skenvara::test
