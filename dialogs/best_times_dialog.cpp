#include "dialogs/best_times_dialog.h"

#include "dialogs/message_box.h"
#include "ui/button.h"
#include "ui/desktop.h"
#include "ui/program.h"
#include "ui/static_text.h"

using namespace std::string_view_literals;

const std::string_view BestTimesHeader =
    "Per bordgrootte de tien snelste opgeloste spellen: speeltijd, aantal stappen en datum. "
    "Spellen waarin Tip of Oplossen is gebruikt, en spellen zonder \"Spel moet uitkomen\" "
    "(een willekeurige beginstand), tellen niet mee."sv;

namespace {

constexpr int kRows = 10;
constexpr int16_t kNoticeWidth = 78;
constexpr int16_t kNoticeHeight = 9;

// A rectangle of the given size centred in the desktop.
TRect CentredInDesktop(int16_t width, int16_t height) {
  TRect d = Desktop->GetExtent();
  int16_t x = static_cast<int16_t>((d.B.X - d.A.X - width) / 2);
  int16_t y = static_cast<int16_t>((d.B.Y - d.A.Y - height) / 2);
  return TRect(x, y, x + width, y + height);
}

// `text` in the middle of a column, cut to its width.
std::string Centred(std::string_view text) {
  text = text.substr(0, kBestTimesColumn);
  size_t left = (kBestTimesColumn - text.size()) / 2;
  return std::string(left, ' ') + std::string(text) +
         std::string(kBestTimesColumn - left - text.size(), ' ');
}

// `text` cut or padded to a column's width.
std::string Column(std::string_view text) {
  std::string s(text.substr(0, kBestTimesColumn));
  s.resize(kBestTimesColumn, ' ');
  return s;
}

}  // namespace

TBestTimesDialog::TBestTimesDialog(const std::array<std::vector<std::string>, 3>& entries)
    : TDialog(CentredInDesktop(kBestTimesWidth, kBestTimesHeight), "Beste tijden") {
  Insert(new TStaticText(TRect(2, 2, 78, 5), BestTimesHeader));
  // Each line holds the three columns, one blank apart.
  auto line = [&](int16_t y, const std::array<std::string, 3>& columns) {
    Insert(new TStaticText(TRect(2, y, 2 + 3 * kBestTimesColumn + 2, y + 1),
                           columns[0] + ' ' + columns[1] + ' ' + columns[2]));
  };
  line(6, {Centred("3x3"), Centred("4x4"), Centred("5x5")});
  for (int row = 0; row < kRows; ++row) {
    std::array<std::string, 3> columns;
    for (int i = 0; i < 3; ++i) {
      if (row < static_cast<int>(entries[i].size()))
        columns[i] = Column(entries[i][row]);
      else
        columns[i] = row == 0 ? Centred("(nog geen)") : Column("");
    }
    line(static_cast<int16_t>(8 + row), columns);
  }
  Insert(new TButton(TRect(35, 18, 45, 20), "O~K~", cmOK, bfDefault));
  SelectNext(false);
}

void ShowNotice(std::string_view text) {
  TFormatParams params{std::string(text)};
  MessageBoxRect(CentredInDesktop(kNoticeWidth, kNoticeHeight), "%s", &params,
                 mfInformation | mfOKButton);
}
