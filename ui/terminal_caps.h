// What a terminal can show, as its terminfo entry tells: how many colours and which text
// attributes, and from that the way the frame differ draws colour attributes on it.
#pragma once

#include <string>

// How the frame differ turns a cell's PC colour attribute into SGR parameters.
enum class TColourMode {
  // 16 colours or more: the 16 PC colours as the 8 ANSI colours and their bright forms.
  Sixteen,
  // 8 colours: bright foregrounds as bold (where the terminal has it), bright backgrounds as
  // their dark forms, and a foreground that would vanish into its background made legible.
  Eight,
  // No colour: attributes only, from a monochrome palette (see TTerminalOutput::MonoSgr).
  Mono,
};

struct TTerminalCaps {
  // Whether the terminfo entry was found; the other fields are the defaults when not.
  bool Known = false;
  // The colours the terminal has; 0 for none.
  int Colours = 16;
  bool Bold = true;
  bool Dim = false;
  bool Underline = true;
  bool Reverse = true;

  // The colour mode for these capabilities. `noColour` is the NO_COLOR environment variable
  // (nullptr when not set): set and not empty, it asks for no colour at all.
  TColourMode Mode(const char* noColour) const;
};

// Reads the terminfo entry of terminal type `term` (TERM when nullptr). An unknown type, a
// missing terminfo database or an empty name leaves the defaults: the 16 colours that nearly
// every terminal of today has. Prints nothing and never exits.
TTerminalCaps ReadTerminalCaps(const char* term);
