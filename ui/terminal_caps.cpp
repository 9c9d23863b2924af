#include "ui/terminal_caps.h"

#include <cstdlib>
#include <cstring>

// term.h defines many short macros (lines, columns, ...): it comes last, and only here.
#include <term.h>

namespace {

// Whether the current entry has string capability `name`.
bool HasString(const char* name) {
  const char* s = tigetstr(name);
  return s != nullptr && s != reinterpret_cast<const char*>(-1) && *s != '\0';
}

}  // namespace

TColourMode TTerminalCaps::Mode(const char* noColour) const {
  if (noColour != nullptr && *noColour != '\0') return TColourMode::Mono;
  if (Colours >= 16) return TColourMode::Sixteen;
  if (Colours >= 8) return TColourMode::Eight;
  return TColourMode::Mono;
}

TTerminalCaps ReadTerminalCaps(const char* term) {
  TTerminalCaps caps;
  if (term == nullptr) term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return caps;
  // With an error pointer, setupterm reports a failure instead of printing and exiting. The
  // descriptor only serves its size query; -1 keeps it off the real terminal.
  int error = 0;
  // setupterm returns 0 (OK) on success.
  if (setupterm(term, -1, &error) != 0 || error != 1 || cur_term == nullptr) return caps;
  caps.Known = true;
  const int colours = tigetnum("colors");
  caps.Colours = colours > 0 ? colours : 0;
  caps.Bold = HasString("bold");
  caps.Dim = HasString("dim");
  caps.Underline = HasString("smul");
  caps.Reverse = HasString("rev");
  del_curterm(cur_term);
  cur_term = nullptr;
  return caps;
}
