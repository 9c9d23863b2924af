/*
 * Limits the text and sets ofFramed, the flag TFrame::Draw looks for.
 */
#include "ui/framed_text.h"

#include "ui/text.h"

TFramedText::TFramedText(const TRect& bounds, std::string_view text)
    : TStaticText(bounds, FirstCodePoints(text, 80)) {
  Options |= ofFramed;
}
