#pragma once

class QWidget;

namespace tv {

// Gives `control` the keyboard focus so that it shows: the style marks a focused button or box
// (its frame) only in a window whose focus the user has moved with the keys, so a window that
// hands the focus on by itself (a step that opens, a window that opens on its first field) says
// so here; otherwise the focus sits where nothing shows it, and the user cannot tell where his
// keys will go. A click in the window takes the marks away again, as it does after Tab.
void SetFocusShown(QWidget* control);

} // namespace tv
