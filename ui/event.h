// Events, key codes and the framework's standard commands.
#pragma once

#include <cstdint>

#include "ui/geometry.h"

// Event kinds (TEvent::What).
enum : uint16_t {
  evNothing = 0x0000,
  evMouseDown = 0x0001,
  evMouseUp = 0x0002,
  evMouseMove = 0x0004,
  evMouseAuto = 0x0008,
  evKeyDown = 0x0010,
  // The screen must be drawn anew: its size changed, or the terminal lost what it showed.
  // Produced by drivers and consumed by the program; never routed to views.
  evResize = 0x0040,
  evCommand = 0x0100,
  evBroadcast = 0x0200,

  evMouse = 0x000F,
  evKeyboard = 0x0010,
};

// Mouse buttons (TEvent::Mouse.Buttons).
enum : uint8_t {
  mbLeftButton = 0x01,
  mbRightButton = 0x02,
  mbMiddleButton = 0x04,
};

// Key codes in PC scan-code form: scan code in the high byte, character in the low byte.
// Printable characters arrive with scan code 0 and the character in the low byte.
enum : uint16_t {
  kbNoKey = 0x0000,
  kbCtrlA = 0x0001,
  kbCtrlL = 0x000C,
  kbCtrlZ = 0x001A,
  kbEsc = 0x011B,
  kbBack = 0x0E08,
  kbAltBack = 0x0E00,
  kbTab = 0x0F09,
  kbShiftTab = 0x0F00,
  kbEnter = 0x1C0D,
  kbSpace = 0x3920,

  kbAltQ = 0x1000,
  kbAltW = 0x1100,
  kbAltE = 0x1200,
  kbAltR = 0x1300,
  kbAltT = 0x1400,
  kbAltY = 0x1500,
  kbAltU = 0x1600,
  kbAltI = 0x1700,
  kbAltO = 0x1800,
  kbAltP = 0x1900,
  kbAltA = 0x1E00,
  kbAltS = 0x1F00,
  kbAltD = 0x2000,
  kbAltF = 0x2100,
  kbAltG = 0x2200,
  kbAltH = 0x2300,
  kbAltJ = 0x2400,
  kbAltK = 0x2500,
  kbAltL = 0x2600,
  kbAltZ = 0x2C00,
  kbAltX = 0x2D00,
  kbAltC = 0x2E00,
  kbAltV = 0x2F00,
  kbAltB = 0x3000,
  kbAltN = 0x3100,
  kbAltM = 0x3200,
  kbAlt1 = 0x7800,
  kbAlt2 = 0x7900,
  kbAlt3 = 0x7A00,
  kbAlt4 = 0x7B00,
  kbAlt5 = 0x7C00,
  kbAlt6 = 0x7D00,
  kbAlt7 = 0x7E00,
  kbAlt8 = 0x7F00,
  kbAlt9 = 0x8000,
  kbAlt0 = 0x8100,

  kbF1 = 0x3B00,
  kbF2 = 0x3C00,
  kbF3 = 0x3D00,
  kbF4 = 0x3E00,
  kbF5 = 0x3F00,
  kbF6 = 0x4000,
  kbF7 = 0x4100,
  kbF8 = 0x4200,
  kbF9 = 0x4300,
  kbF10 = 0x4400,
  kbShiftF6 = 0x5900,
  kbCtrlF5 = 0x6200,
  kbAltF3 = 0x6A00,

  kbHome = 0x4700,
  kbUp = 0x4800,
  kbPgUp = 0x4900,
  kbLeft = 0x4B00,
  kbRight = 0x4D00,
  kbEnd = 0x4F00,
  kbDown = 0x5000,
  kbPgDn = 0x5100,
  kbIns = 0x5200,
  kbDel = 0x5300,
};

// Framework commands.
enum : uint16_t {
  cmValid = 0,
  cmQuit = 1,
  cmMenu = 3,
  cmClose = 4,
  cmZoom = 5,
  cmResize = 6,
  cmNext = 7,
  cmPrev = 8,
  cmHelp = 9,
  cmOK = 10,
  cmCancel = 11,
  cmYes = 12,
  cmNo = 13,
  cmDefault = 14,

  // Broadcasts of the buttons about the default role.
  cmGrabDefault = 61,
  cmReleaseDefault = 62,
};

struct TMouseEvent {
  TPoint Where;         // in screen coordinates
  uint8_t Buttons = 0;  // mbLeftButton ...
  bool Double = false;
};

// One event. A plain record: only the fields that belong to What are meaningful.
struct TEvent {
  uint16_t What = evNothing;
  uint16_t KeyCode = 0;     // evKeyDown
  TMouseEvent Mouse;        // evMouse...
  uint16_t Command = 0;     // evCommand, evBroadcast
  void* InfoPtr = nullptr;  // evCommand, evBroadcast

  static TEvent Key(uint16_t code) {
    TEvent e;
    e.What = evKeyDown;
    e.KeyCode = code;
    return e;
  }
  static TEvent Cmd(uint16_t command, void* info = nullptr, uint16_t what = evCommand) {
    TEvent e;
    e.What = what;
    e.Command = command;
    e.InfoPtr = info;
    return e;
  }
  static TEvent MouseAt(uint16_t what, TPoint where, uint8_t buttons = mbLeftButton) {
    TEvent e;
    e.What = what;
    e.Mouse.Where = where;
    e.Mouse.Buttons = buttons;
    return e;
  }
  uint8_t CharCode() const { return static_cast<uint8_t>(KeyCode & 0xFF); }
  uint8_t ScanCode() const { return static_cast<uint8_t>(KeyCode >> 8); }
};

// The Alt key code of a letter or digit ('a'..'z', 'A'..'Z', '0'..'9'), or 0.
uint16_t GetAltCode(char c);
// The upper-case letter or digit of an Alt key code, or 0.
char GetAltChar(uint16_t keyCode);
