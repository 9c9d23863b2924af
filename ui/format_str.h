// FormatStr: expands the placeholders of a message text with a list of values.
//
// Placeholders, each taking the next value of the list in turn:
//   %d   an integer in decimal         %s   a text
//   %Nd, %Ns    right-aligned in N columns (padded with blanks in front)
//   %-Nd, %-Ns  left-aligned in N columns (padded with blanks behind)
//   %%   a single '%' (takes no value)
// A width counts code points; a value wider than its width is written whole.
//
// Nothing is ever read outside the list: a placeholder with no value left (or with `params`
// null) is copied as it stands, and so is one whose value has the other kind (that value is
// used up all the same, so the later placeholders keep their pairing). A '%' that starts no
// placeholder of the forms above is copied unchanged. A text without placeholders is copied
// unchanged. The result is cut to kMaxFormatStr bytes, never inside a UTF-8 sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One value for a placeholder: an integer for %d, a text for %s.
using TFormatValue = std::variant<int32_t, std::string>;
using TFormatParams = std::vector<TFormatValue>;

constexpr size_t kMaxFormatStr = 255;

std::string FormatStr(std::string_view format, const TFormatParams* params);
