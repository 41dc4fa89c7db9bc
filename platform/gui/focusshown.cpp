#include "focusshown.h"

#include <QWidget>

namespace tv {

void SetFocusShown(QWidget* control)
{
    if (!control) return;
    QWidget* window = control->window();
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    control->setFocus(Qt::TabFocusReason);
    // The control drew itself unmarked when it last painted, with or without the focus.
    if (QWidget* focused = control->focusProxy() ? control->focusProxy() : control) focused->update();
    control->update();
}

} // namespace tv
