/*
 * Runs the start-up loading behind a progress bar and leaves for the redirect once the state says
 * loading is over. The constructor paints the present state first, then subscribes to changes, and
 * only then queues the start of loading. A failure box that closes starts loading again through
 * the same cubit.
 */
#include "pelvora/loading/loading_page.h"

#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/provider_scope.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "pelvora/app/after_queued_events.h"
#include "pelvora/loading/loading_cubit.h"
#include "pelvora/loading/loading_look.h"
#include "pelvora/router/quarro_router.h"

#include <QPointer>
#include <QVBoxLayout>

namespace movra {

namespace {

// Kept in a function so that it is made on first use; it is shared by every loading page of the
// process.
std::function<void()>& firstFrameObserver()
{
    static std::function<void()> observer;
    return observer;
}

} // namespace

void LoadingScaffold::setFirstFrameObserver(std::function<void()> observer)
{
    firstFrameObserver() = std::move(observer);
}

bool LoadingScaffold::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched == m_progress && firstFrameObserver()) {
        // The observer is taken out and cleared before it runs, so later paints don't call it
        // again, and one that it sets itself during the call is kept.
        auto observer = std::move(firstFrameObserver());
        firstFrameObserver() = nullptr;
        observer();
    }
    // The paint event goes on to the bar; the filter only watches.
    return QWidget::eventFilter(watched, event);
}

LoadingScaffold::LoadingScaffold(QString redirect, QuarroRouter& router, QWidget* parent)
    : QWidget(parent)
    , m_redirect(std::move(redirect))
    , m_router(router)
{
    setObjectName(QStringLiteral("loadingScaffold"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    LoadingCubit* cubit = findProvided<LoadingCubit>(this);
    const LoadingState initial = cubit ? cubit->state() : LoadingState{};

    // Steps count from zero, so the last step is the total less one: a total of 9 gives 8.
    const LoadingLook look =
        buildLoadingLook(this, initial.referenceDataLoadedCount, initial.referenceDataTotalCount - 1);
    m_progress = look.progress;
    m_progress->installEventFilter(this);
    QWidget* background = look.background;
    QPointer<LoadingScaffold> self(this);
    auto* listener = new BlocFailureListener<LoadingCubit>(background, this, [self](const LoadingState&) {
        // Loading starts again after every error box.
        if (LoadingCubit* holder = self ? findProvided<LoadingCubit>(self) : nullptr) {
            holder->startUp();
        }
    });
    outer->addWidget(listener);

    // Without a cubit the page stays a still picture: nothing is loaded and no route is taken.
    if (cubit == nullptr) {
        return;
    }
    cubit->subscribe(this, [this](const LoadingState& previous, const LoadingState& current) {
        if (previous.referenceDataLoadedCount != current.referenceDataLoadedCount ||
            previous.referenceDataTotalCount != current.referenceDataTotalCount) {
            m_progress->setSteps(current.referenceDataLoadedCount, current.referenceDataTotalCount - 1);
        }
        // Checked on each change, even when the counts stay the same, since the end of loading may
        // come without a new step.
        if (!current.isLoading) {
            m_router.go(m_redirect);
        }
    });
    // Loading reads the backend: it starts after the page's first frame.
    runAfterQueuedEvents(this, [self] {
        // The page may be gone when this runs, so both it and the cubit are looked up afresh.
        LoadingCubit* holder = self ? findProvided<LoadingCubit>(self) : nullptr;
        if (holder == nullptr) {
            return;
        }
        if (holder->state().isLoading) {
            holder->startUp();
        } else {
            // Loading already ended this run: nothing to load again.
            self->m_router.go(self->m_redirect);
        }
    });
}

} // namespace movra
