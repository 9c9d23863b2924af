// The palettes of the standard views. Each entry indexes the owner's palette; the
// application's palette holds the text attributes themselves.
#pragma once

#include "ui/view.h"

// Application palette layout:
//   1          desktop background
//   2 - 7      menus and status line: normal, disabled, shortcut, selected,
//              selected disabled, selected shortcut
//   8 - 15     blue window      16 - 23  cyan window      24 - 31  grey window
//   32 - 63    grey dialog      64 - 95  blue dialog      96 - 127 cyan dialog
// Dialog palette entries (32): 1 frame passive, 2 frame active, 3 frame icon,
//   4-5 scroll bar, 6 static text, 7-9 label, 10 button normal, 11 button default,
//   12 button selected, 13 button disabled, 14 button shortcut, 15 button shadow,
//   16 cluster normal, 17 cluster selected, 18 cluster shortcut, 19-30 other controls,
//   31 cluster disabled, 32 reserved.
extern const TPalette CAppColor;
// The same entries for a terminal without colour (the driver's Monochrome).
extern const TPalette CAppMonochrome;

extern const TPalette CBlueWindow;
extern const TPalette CCyanWindow;
extern const TPalette CGrayWindow;
extern const TPalette CGrayDialog;
extern const TPalette CBlueDialog;
extern const TPalette CCyanDialog;

extern const TPalette CBackground;  // 1: pattern
extern const TPalette CFrame;       // 1 passive frame, 2 passive title, 3 active frame,
                                    // 4 active title, 5 icons
extern const TPalette CButton;      // 8 entries, see button.h
extern const TPalette CStaticText;  // 1: text
extern const TPalette CCluster;     // 1 normal, 2 selected, 3 shortcut, 4 selected shortcut,
                                    // 5 disabled
extern const TPalette CMenuView;    // 1 normal, 2 disabled, 3 shortcut, 4 selected,
                                    // 5 selected disabled, 6 selected shortcut
extern const TPalette CStatusLine;  // as CMenuView
