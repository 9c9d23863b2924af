// Text helpers shared by the views.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// `value` in decimal, right-aligned in `width` columns and padded with blanks in front.
// A number wider than `width` is written whole.
std::string IntToStr(int32_t value, int width = 0);

// Decodes one UTF-8 code point at s[i] and advances i; malformed bytes decode as U+FFFD.
char32_t NextCodePoint(std::string_view s, size_t& i);

// The code points of a UTF-8 text, decoded by NextCodePoint.
std::u32string DecodeUtf8(std::string_view s);

// The number of code points in a UTF-8 text.
int CodePointCount(std::string_view s);

// The text cut to its first `count` code points.
std::string_view FirstCodePoints(std::string_view s, size_t count);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t cp);

// The number of columns a text takes: one per code point, the `~` markers not counted.
int CStrLen(std::string_view s);

// The hot letter of a `~x~` text, upper-cased, or 0 when the text has none.
char HotKey(std::string_view s);

// Lays the items of a list (linked by Next) out side by side from column `x`: each item whose
// text(item) is not empty takes that text's columns with a blank on either side; an item that
// would end past `limit` and those after it are left out. Calls found(item, from, to) with the
// columns [from, to) of each item in turn and returns the first item for which it is true.
template <class Item, class Text, class Found>
Item* LayOutItems(Item* first, int x, int limit, Text text, Found found) {
  for (Item* p = first; p; p = p->Next) {
    std::string_view t = text(p);
    if (t.empty()) continue;
    int w = CStrLen(t) + 2;
    if (x + w > limit) break;
    if (found(p, x, x + w)) return p;
    x += w;
  }
  return nullptr;
}
