#pragma once

class QMenuBar;

namespace tv {

// Keeps the keyboard focus where the user can see it around the menus of a menu bar. A menu
// opened with the mouse and closed with Escape leaves the bar in its keyboard mode, holding the
// focus with nothing drawn for it (the style marks a title only while its menu is open): the
// window shows no focus, and what the user types next goes to the bar's access letters, not to
// the control they were in. That control gets the focus back instead. A menu opened from the
// keyboard (Alt and a letter) goes back to the bar's keyboard mode as usual. The watch lives
// as long as the bar.
void ReturnFocusAfterMenuEscape(QMenuBar* bar);

} // namespace tv
