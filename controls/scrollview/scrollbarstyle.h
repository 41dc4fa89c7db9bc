#pragma once

// The style the owner-drawn controls' scroll bars are painted with: the application's own
// style, each look painted in pieces, so that no fill of it waits for Qt's pool of threads (see
// paintInPieces); a look painted a second time is kept and drawn from that painting while the
// bar stays as it was painted.

#include "platform/gui/paintbands.h"

class QStyle;

namespace vantile {

// Shared by all scroll bars; it lives as long as the application.
QStyle* ScrollBarStyle();

// How many times the style painted a bar's look (not drawn from an earlier painting).
int ScrollBarLooksPainted();

// The height of the bands a tall scroll bar is painted in, and its look drawn in: Qt 6 keeps a
// fill of fewer than 96 scan lines on the painting thread.
constexpr int kScrollBarBand = tv::kPaintBand;

} // namespace vantile
