// Points and rectangles in cell coordinates.
#pragma once

#include <cstdint>

struct TPoint {
  int16_t X = 0;
  int16_t Y = 0;

  friend bool operator==(TPoint a, TPoint b) { return a.X == b.X && a.Y == b.Y; }
  friend TPoint operator+(TPoint a, TPoint b) {
    return {static_cast<int16_t>(a.X + b.X), static_cast<int16_t>(a.Y + b.Y)};
  }
  friend TPoint operator-(TPoint a, TPoint b) {
    return {static_cast<int16_t>(a.X - b.X), static_cast<int16_t>(a.Y - b.Y)};
  }
};

// A rectangle: corner A inclusive, corner B one column and one row past the last cell.
struct TRect {
  TPoint A;
  TPoint B;

  TRect() = default;
  TRect(int ax, int ay, int bx, int by) { Assign(ax, ay, bx, by); }
  TRect(TPoint a, TPoint b) : A(a), B(b) {}

  void Assign(int ax, int ay, int bx, int by) {
    A = {static_cast<int16_t>(ax), static_cast<int16_t>(ay)};
    B = {static_cast<int16_t>(bx), static_cast<int16_t>(by)};
  }
  void Copy(const TRect& r) { *this = r; }
  void Move(int dx, int dy) {
    A.X += dx;
    A.Y += dy;
    B.X += dx;
    B.Y += dy;
  }
  // Moves A by (-dx, -dy) and B by (dx, dy): positive values enlarge.
  void Grow(int dx, int dy) {
    A.X -= dx;
    A.Y -= dy;
    B.X += dx;
    B.Y += dy;
  }
  // Shrinks to the intersection with r.
  void Intersect(const TRect& r);
  // Grows to the union with r.
  void Union(const TRect& r);
  bool Contains(TPoint p) const { return p.X >= A.X && p.X < B.X && p.Y >= A.Y && p.Y < B.Y; }
  bool Empty() const { return A.X >= B.X || A.Y >= B.Y; }
  int Width() const { return B.X - A.X; }
  int Height() const { return B.Y - A.Y; }

  friend bool operator==(const TRect& a, const TRect& b) { return a.A == b.A && a.B == b.B; }
};

inline void TRect::Intersect(const TRect& r) {
  if (r.A.X > A.X) A.X = r.A.X;
  if (r.A.Y > A.Y) A.Y = r.A.Y;
  if (r.B.X < B.X) B.X = r.B.X;
  if (r.B.Y < B.Y) B.Y = r.B.Y;
}

inline void TRect::Union(const TRect& r) {
  if (r.A.X < A.X) A.X = r.A.X;
  if (r.A.Y < A.Y) A.Y = r.A.Y;
  if (r.B.X > B.X) B.X = r.B.X;
  if (r.B.Y > B.Y) B.Y = r.B.Y;
}
