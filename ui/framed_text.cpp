#include "ui/framed_text.h"

TFramedText::TFramedText(const TRect& bounds, std::string_view text)
    : TStaticText(bounds, text.substr(0, 80)) {
  Options |= ofFramed;
}
