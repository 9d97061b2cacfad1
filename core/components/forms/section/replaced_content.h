#pragma once

#include <QString>
#include <QWidget>

namespace movra {

// An edit dialog's view shows one thing at a time (the loading overlay, the dialog, an error box)
// in its layout. The one shown is hidden, taken out of the layout and let go; `current` is then
// empty until the next is shown.
void retireContent(QWidget* view, QWidget*& current);
void showContent(QWidget* view, QWidget*& current, QWidget* next);

// The loading overlay of an edit dialog's view, named `objectName`.
QWidget* loadingContent(QWidget* view, const QString& objectName);

} // namespace movra
