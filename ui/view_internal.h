// State that the views, the groups and the program share. Internal to the windowing layer:
// only its own .cpp files include this header.
#pragma once

#include <cstdint>

#include "ui/geometry.h"

class TView;

struct TViewShared {
  // The root view (the program) and the modal view in charge; set by the program and ExecView.
  TView* RootView = nullptr;
  TView* TopView = nullptr;
  // While a group redraws part of itself, only cells inside this screen rectangle are written.
  bool ClipActive = false;
  TRect Clip;
  // While positive, group-wide changes are in progress and views do not draw themselves.
  int DrawLock = 0;
  // While positive, a view is tracking the mouse in TrackMouse.
  int MouseTracking = 0;
  // How many modal views ExecView has run so far.
  uint32_t ModalRuns = 0;
};

extern TViewShared gViews;
