/*
 * Asks for a path through a window-modal file dialog inside a coroutine. Both public calls differ
 * only in the accept mode they pass to run(), which first looks for a preset answer, then opens
 * the dialog and suspends until it finishes.
 */
#include "core/design/dialogs/movra_file_dialog.h"

#include <QFileDialog>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace movra {

namespace {

std::optional<QString>& nextFileName()
{
    static std::optional<QString> name;
    return name;
}

// The strings come in by reference and a caller's temporaries may be gone after the first
// suspension, so they are all read before the co_await.
QCoro::Task<QString> run(QWidget* parent, const QString& caption, const QString& directory, const QString& filter,
                         QFileDialog::AcceptMode mode)
{
    // The exchange empties the seam, so one preset answer serves a single call.
    if (auto seam = std::exchange(nextFileName(), std::nullopt)) {
        co_return *seam;
    }
    QPointer<QFileDialog> dialog = new QFileDialog(parent, caption, directory, filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    // finished() is emitted on accept and on reject, before the dialog deletes itself.
    const auto code = co_await qCoro(dialog.data(), &QFileDialog::finished);
    // A dialog that is gone by now counts as cancelled.
    if (!dialog || code != QDialog::Accepted) {
        co_return QString();
    }
    const QStringList files = dialog->selectedFiles();
    co_return files.isEmpty() ? QString() : files.first();
}

} // namespace

QCoro::Task<QString> MovraFileDialog::getOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                                                      const QString& filter)
{
    return run(parent, caption, directory, filter, QFileDialog::AcceptOpen);
}

QCoro::Task<QString> MovraFileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& directory,
                                                      const QString& filter)
{
    return run(parent, caption, directory, filter, QFileDialog::AcceptSave);
}

void MovraFileDialog::setNextFileName(std::optional<QString> fileName)
{
    nextFileName() = std::move(fileName);
}

} // namespace movra
