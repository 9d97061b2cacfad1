#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace movra {

class LoadingCubit;
class MovraLoadingIndicator;
class QuarroRouter;

// The page of "/": runs the start-up loading, shows its progress on the dark branded
// background, shows each failure in the error box and then loads again, and goes on to
// `redirect` once loading is over.
class LoadingScaffold : public QWidget
{
    Q_OBJECT

public:
    // `parent` must be given: the loading state holder is found above it.
    LoadingScaffold(QString redirect, QuarroRouter& router, QWidget* parent);
    const QString& redirect() const { return m_redirect; }
    MovraLoadingIndicator* progress() const { return m_progress; }

    // Called once per run while a loading page is first painted (start-up measurements).
    static void setFirstFrameObserver(std::function<void()> observer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_redirect;
    QuarroRouter& m_router;
    MovraLoadingIndicator* m_progress = nullptr;
};

} // namespace movra
