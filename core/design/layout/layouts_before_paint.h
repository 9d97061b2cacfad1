#pragma once

namespace movra {

// Qt polishes a widget shown for the first time, and hands a layout change up the widget tree one
// level per turn of the event loop, while a window's paint request that is already waiting is
// handled first: a page built or retranslated deep down would be painted half laid out, and then
// a second time. Once called, every window polishes and lays out all that waits before it paints.
// A later call changes nothing.
void layOutBeforeEveryPaint();

} // namespace movra
