#pragma once
// A scene with every command type, for the web-file writers and the compiler that reads them back.
#include <string>

#include "engine/model/command_list.h"
#include "make/internet_files.h"
#include "tests/support/german_locale.h"
#include "tests/support/read_file.h"

namespace skenvara::test {

// Fills `list` with one or more commands of each of the sixteen types. The values are those the web
// format carries, and the rest as the compiler derives them, so that a round trip describes alike.
void BuildInternetFixtureScene(CCommandList& list);

// The make settings the golden files were written with, writing into `folder`.
InternetMakeSettings InternetFixtureSettings(const std::string& folder, bool version_400);

// A fresh private folder under the system temporary folder.
std::string MakeTempFolder();

}  // namespace skenvara::test
