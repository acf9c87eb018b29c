#pragma once
// The shared message box of the main program on Qt: caption and icon by kind,
// the button set chosen from the button bits, the modal result as a number
// (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No; see MainServices.h).

#include "tddata/LanguModul.h"

#include <QMessageBox>

#include <cstdint>
#include <functional>
#include <string>

namespace kel {

// Runs a prepared box and returns what QMessageBox::exec returns. The default
// runs exec(); tests inject one that inspects the box and presses a button.
using TMessageBoxAsk = std::function<int(QMessageBox&)>;

// The modal result of a standard button; anything else (a box closed
// without a button it knows) gives 2 (Cancel).
int modalResultOfButton(int standardButton);

// Shows one modal box owned by `owner` (may be null) and waits for the
// answer. text is UTF-8; CR LF line breaks are shown as line breaks.
int showMessageDialog(QWidget* owner, const TLangTable& texts, const std::string& text, uint8_t kind,
                      uint16_t buttons, const TMessageBoxAsk& ask = {});

} // namespace kel
