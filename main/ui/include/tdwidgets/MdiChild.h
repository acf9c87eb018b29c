#pragma once
// Windows that live in the main window's multiple-document frame for the
// whole run. QMdiSubWindow deletes itself and the form inside it when it is
// closed; the forms shown here are owned by the start-up and reached through
// globals, so their frames are told to hide instead. Closing the frame hides
// the form with it; the next ShowMdiChild shows both again. A maximised
// frame that goes, by HideMdiChild or its own close button, hands the whole
// frame to the window left in front.

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace kel {

// Shows form as a child of area: added on the first call (maximized when
// maximizeFirst), shown again when its frame was closed, and then
// activated. A frame already shown keeps its size and place and is brought
// to the front only when activate is set. The form stays owned by whoever
// created it.
QMdiSubWindow* ShowMdiChild(QMdiArea& area, QWidget& form, bool maximizeFirst, bool activate);

// Hides the form: its frame when it is an MDI child, else the form itself.
void HideMdiChild(QWidget& form);

} // namespace kel
