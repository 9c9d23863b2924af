/*
 * Expands a format text in one pass from left to right, pairing placeholders with the values
 * through a running index. AppendPadded does the alignment, and the length limit is applied to the
 * finished text at the end.
 */
#include "ui/format_str.h"

#include <algorithm>

#include "ui/text.h"

namespace {

// Pads by code points, not bytes, so accented text lines up; a value as wide as the field or wider
// gets no blanks.
void AppendPadded(std::string& out, std::string_view value, size_t width, bool left) {
  size_t n = static_cast<size_t>(CodePointCount(value));
  size_t pad = n < width ? width - n : 0;
  if (!left) out.append(pad, ' ');
  out.append(value);
  if (left) out.append(pad, ' ');
}

}  // namespace

std::string FormatStr(std::string_view format, const TFormatParams* params) {
  std::string out;
  size_t next = 0;  // the next value of the list
  size_t i = 0;
  // The loop may run past the limit; stopping at exactly the limit could leave a split UTF-8
  // sequence that the cut below would not see.
  while (i < format.size() && out.size() <= kMaxFormatStr) {
    char c = format[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    size_t p = i + 1;
    bool left = p < format.size() && format[p] == '-';
    if (left) ++p;
    size_t width = 0;
    while (p < format.size() && format[p] >= '0' && format[p] <= '9') {
      // No field can be wider than the result, so larger widths need not be told apart.
      width = std::min(width * 10 + static_cast<size_t>(format[p] - '0'), kMaxFormatStr + 1);
      ++p;
    }
    if (p >= format.size() || (format[p] != 'd' && format[p] != 's')) {
      // Copies just the '%' and rescans what follows, so in "%5%d" the "%d" still works as a
      // placeholder.
      out += '%';
      ++i;
      continue;
    }
    const char kind = format[p];
    const std::string_view placeholder = format.substr(i, p + 1 - i);
    i = p + 1;
    if (!params || next >= params->size()) {
      out.append(placeholder);
      continue;
    }
    // The index advances before the kind is checked, so a mismatched value is used up.
    const TFormatValue& value = (*params)[next++];
    if (kind == 'd' && std::holds_alternative<int32_t>(value)) {
      AppendPadded(out, std::to_string(std::get<int32_t>(value)), width, left);
    } else if (kind == 's' && std::holds_alternative<std::string>(value)) {
      AppendPadded(out, std::get<std::string>(value), width, left);
    } else {
      out.append(placeholder);
    }
  }
  if (out.size() > kMaxFormatStr) {
    // A UTF-8 sequence has at most three continuation bytes; malformed runs are cut as bytes.
    size_t cut = kMaxFormatStr;
    // out[cut] is the first byte dropped. If a three-byte character fills bytes 254 to 256, cut
    // moves from 255 to 254 and the whole character goes.
    for (int k = 0; k < 3 && cut > 0 && (out[cut] & 0xC0) == 0x80; ++k) --cut;
    out.resize(cut);
  }
  return out;
}
