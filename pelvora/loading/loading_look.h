#pragma once

class QWidget;

namespace movra {

class MovraLoadingIndicator;

// What the loading page paints: the dark branded background with the logo above the progress bar.
struct LoadingLook
{
    QWidget* background = nullptr; // holds the logo and the progress bar; the caller lays it out
    MovraLoadingIndicator* progress = nullptr;
};

// Draws `page` in the dark theme and builds its look at `loadedSteps` of `lastStep`. The look
// needs nothing but the design system, so the start can paint it before the backend exists.
LoadingLook buildLoadingLook(QWidget* page, int loadedSteps, int lastStep);

} // namespace movra
