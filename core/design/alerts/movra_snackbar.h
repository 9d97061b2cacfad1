#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>

class QTimer;

namespace movra {

// A short confirmation that something worked ("Copied to the clipboard."), shown at the bottom of
// the window for a few seconds and announced to screen readers. It lets every press through and
// takes no focus. One per window: a new one takes the place of the one shown.
class MovraSnackbar : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kShownFor{4000};

    // Shows `text` over the window of `anchor` (the window outlives a dialog that closes now).
    static MovraSnackbar* show(QWidget* anchor, const QString& text);
    // The one shown over the window of `anchor`, if any.
    static MovraSnackbar* shownOver(const QWidget* anchor);

    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    MovraSnackbar(QWidget* window, QString text);
    void place();

    QString m_text;
    QTimer* m_timer;
};

} // namespace movra
