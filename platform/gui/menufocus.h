#pragma once

class QMenuBar;

namespace tv {

// Keeps the keyboard focus where the user can see it around the menus of a menu bar. A menu
// closed with Escape, opened with the mouse or with its letter (Alt+D), leaves the bar in its
// keyboard mode, holding the focus with nothing drawn for it (the style marks a title only
// while its menu is open): the window shows no focus, and what the user types next goes to the
// bar's access letters, not to the control they were in. That control gets the focus back
// instead. Escape in a sub-menu closes only the sub-menu. The watch lives as long as the bar.
void ReturnFocusAfterMenuEscape(QMenuBar* bar);

} // namespace tv
