#pragma once
// The scene as text: each command's description, indented by its Repeat/Until nesting.
#include <string>

#include "engine/model/command_list.h"

namespace skenvara {

// Recomputes every command's indent: a Repeat takes the level and then raises it by `tab_size`, an Until
// first lowers it; disabled commands count too. Stored indents never go below 0.
void IndentCommands(CCommandList& list, int tab_size);

// One line per command: a space per unit of its indent, then its description, then `eol`.
std::string DumpSceneText(const CCommandList& list, const char* eol = "\r\n");

}  // namespace skenvara
