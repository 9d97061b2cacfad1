/*
 * Holds a row's content in a vertical layout and keeps what lies under it in step with two flags.
 * Both constructors and setFlags() end in apply(), which either asks for more and shows a progress
 * row, or removes that row and sets the bottom space.
 */
#include "core/components/paged_list/load_more_wrapper.h"

#include "core/design/progress/movra_progress_indicator.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace movra {

LoadMoreWrapper::LoadMoreWrapper(std::function<void()> loadMore, QWidget* content, bool moreMayCome, bool isLast,
                                 QWidget* parent)
    : QWidget(parent)
    , m_loadMore(std::move(loadMore))
    , m_content(content)
    , m_layout(new QVBoxLayout(this))
    , m_moreMayCome(moreMayCome)
    , m_isLast(isLast)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_content);
    apply();
}

// The content must exist before apply() runs, because apply() may call loadMore while this
// constructor is still running.
LoadMoreWrapper::LoadMoreWrapper(std::function<void()> loadMore,
                                 const std::function<QWidget*(QWidget* parent)>& makeContent, bool moreMayCome,
                                 bool isLast, QWidget* parent)
    : QWidget(parent)
    , m_loadMore(std::move(loadMore))
    , m_content(nullptr)
    , m_layout(new QVBoxLayout(this))
    , m_moreMayCome(moreMayCome)
    , m_isLast(isLast)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_content = makeContent(this);
    m_layout->addWidget(m_content);
    apply();
}

void LoadMoreWrapper::setFlags(bool moreMayCome, bool isLast)
{
    m_moreMayCome = moreMayCome;
    m_isLast = isLast;
    apply();
}

int LoadMoreWrapper::spaceBelow() const
{
    return m_layout->contentsMargins().bottom();
}

void LoadMoreWrapper::apply()
{
    const bool loading = m_moreMayCome && m_isLast;
    if (loading) {
        // Runs on every apply() in the loading state, even when the progress row is already there,
        // so the callback must cope with repeated requests.
        if (m_loadMore) {
            m_loadMore();
        }
        if (!m_progress) {
            auto* row = new QWidget(this);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 12, 0, 12);
            rowLayout->addStretch();
            rowLayout->addWidget(new MovraProgressIndicator());
            rowLayout->addStretch();
            m_layout->addWidget(row);
            // Shown explicitly, since a child added to a parent already on screen starts out
            // hidden.
            row->show();
            m_progress = row;
        }
        m_layout->setContentsMargins(0, 0, 0, 0);
        return;
    }
    // Deleting also clears the QPointer, so showsProgress() turns false; with no progress row this
    // does nothing.
    delete m_progress;
    m_layout->setContentsMargins(0, 0, 0, m_isLast ? 16 : 0);
}

} // namespace movra
