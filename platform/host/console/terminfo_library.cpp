/*
 * Opens the terminfo library at run time and hands out its functions as a table of typed pointers.
 * Terminfo loads on the first call and gives the same answer afterwards, success or failure. Once
 * a caller has set up a terminal through the table, FreeCurrentTerminal ends its use.
 */
#include "platform/host/console/terminfo_library.h"

#include <dlfcn.h>

#include <type_traits>

// curses.h and term.h define macros for every capability name; they stay in this file.
#include <curses.h>
#include <term.h>

namespace quillon {

// The library's own declarations, so that a call never goes through a pointer of another type.
static_assert(std::is_same_v<decltype(TerminfoCalls::setupTerm), decltype(&setupterm)>);
static_assert(std::is_same_v<decltype(TerminfoCalls::getString), decltype(&tigetstr)>);
static_assert(std::is_same_v<decltype(TerminfoCalls::getNumber), decltype(&tigetnum)>);
static_assert(std::is_same_v<decltype(TerminfoCalls::getFlag), decltype(&tigetflag)>);
static_assert(std::is_same_v<decltype(TerminfoCalls::expand), decltype(&tiparm)>);
static_assert(std::is_same_v<decltype(TerminfoCalls::setCurrent), decltype(&set_curterm)>);
static_assert(std::is_same_v<decltype(TerminfoCalls::freeTerminal), decltype(&del_curterm)>);

namespace {

constexpr char libraryName[] = "libtinfo.so.6";

// The pointer's type comes from the field passed in, which the assertions above have matched to
// the library's declaration.
template <typename Call>
bool Resolve(void* library, const char* name, Call& call) {
  call = reinterpret_cast<Call>(dlsym(library, name));
  return call != nullptr;
}

}  // namespace

const TerminfoCalls* Terminfo(std::string& failure) {
  static TerminfoCalls calls;
  static std::string loadFailure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    // The handle is never closed, so the pointers in `calls` stay valid for the rest of the run.
    void* library = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      loadFailure = dlerror();
    } else if (!(Resolve(library, "setupterm", calls.setupTerm) &&
                 Resolve(library, "tigetstr", calls.getString) &&
                 Resolve(library, "tigetnum", calls.getNumber) &&
                 Resolve(library, "tigetflag", calls.getFlag) &&
                 Resolve(library, "tiparm", calls.expand) &&
                 Resolve(library, "set_curterm", calls.setCurrent) &&
                 Resolve(library, "del_curterm", calls.freeTerminal))) {
      loadFailure = std::string(libraryName) + " lacks a call the console makes";
    }
  }
  // The text doubles as the success mark: it is empty after a full load, and a caller's old
  // message is overwritten either way.
  failure = loadFailure;
  return loadFailure.empty() ? &calls : nullptr;
}

void FreeCurrentTerminal(const TerminfoCalls& calls) {
  // set_curterm(nullptr) returns the terminal that was current, so it is detached before it is
  // deleted and the library is not left pointing at freed memory.
  calls.freeTerminal(calls.setCurrent(nullptr));
}

}  // namespace quillon
