#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace movra {

// Picking a file without a nested event loop: the system's file dialog is opened window-modal
// and the chosen path arrives when it closes ("" when cancelled).
class MovraFileDialog
{
public:
    MovraFileDialog() = delete;

    static QCoro::Task<QString> getOpenFileName(QWidget* parent, const QString& caption, const QString& directory = {},
                                                const QString& filter = {});
    static QCoro::Task<QString> getSaveFileName(QWidget* parent, const QString& caption, const QString& directory = {},
                                                const QString& filter = {});

    // Test seam: the next call answers with this path ("" = cancelled) without showing anything.
    static void setNextFileName(std::optional<QString> fileName);
};

} // namespace movra
