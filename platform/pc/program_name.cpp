/*
 * Holds the name and title in strings shared by the whole process; the getters return references,
 * so a later set shows through them.
 */
#include "platform/pc/program_name.h"

namespace quillon {

namespace {

std::string programName = "quillon";
bool named = false;
std::string programTitle;

}  // namespace

void SetProgramName(const std::string& name) {
  // An empty name changes nothing, and ProgramNamed keeps its answer.
  if (name.empty()) return;
  programName = name;
  named = true;
}

const std::string& ProgramName() { return programName; }

bool ProgramNamed() { return named; }

std::string MessagePrefix() { return programName + ": "; }

void SetProgramTitle(const std::string& title) { programTitle = title; }

const std::string& ProgramTitle() { return programTitle; }

}  // namespace quillon
