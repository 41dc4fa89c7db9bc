#pragma once

// The style the owner-drawn controls' scroll bars are painted with: the application's own
// style, each look painted once by a thread of Qt's pool (see paintLook) and drawn from that
// painting while the bar stays as it was painted.

class QStyle;

namespace vantile {

// Shared by all scroll bars; it lives as long as the application.
QStyle* ScrollBarStyle();

// How many times the style painted a bar's look (not drawn from an earlier painting).
int ScrollBarLooksPainted();

} // namespace vantile
