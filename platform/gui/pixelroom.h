#pragma once

#include <QImage>
#include <QSize>

namespace tv {

// An RGB32 image of `size` whose pixels lie in memory of their own, aligned so that the system
// can hand out its whole two-megabyte stretches as single large pages. A full-screen back store
// is some five megabytes: in small pages its first fill takes over a thousand page faults, which
// the user waits for when a view is first shown. The pixels are not initialised. Where such
// memory cannot be had, a plain image of the size.
QImage NewPixelRoom(const QSize& size);

} // namespace tv
