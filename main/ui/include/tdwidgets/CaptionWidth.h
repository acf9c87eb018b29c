#pragma once
// Dialogs whose controls are narrower than their caption: the window frame
// would cut the caption in the middle.

class QWidget;

namespace kel {

// Makes the window at least as wide as its caption (windowTitle()) needs
// beside the frame's icon and buttons, which draw it in a bold font.
void FitWidthToCaption(QWidget& window);

} // namespace kel
