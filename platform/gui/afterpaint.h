#pragma once

// What a widget drops while it changes what it shows (the cached cell values of a list that
// is replaced) is freed once the change is painted and on the screen, not while the user
// waits for it: freeing thousands of cached texts touches memory long left cold, which takes
// as long as reading a short list.

#include <memory>
#include <type_traits>
#include <utility>

namespace tv {

// Keeps `dropped` until the event loop's next turn after the one running now, whose posted
// paints then have been done. Without an application, or off its thread, it is freed at once.
void ReleaseAfterPaint(std::shared_ptr<const void> dropped);

template <class T>
void ReleaseAfterPaint(T&& value)
{
    ReleaseAfterPaint(std::shared_ptr<const void>(std::make_shared<std::decay_t<T>>(std::forward<T>(value))));
}

} // namespace tv
