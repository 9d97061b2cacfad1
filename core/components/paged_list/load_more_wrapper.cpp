#include "core/components/paged_list/load_more_wrapper.h"

#include "core/design/progress/movra_progress_indicator.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace movra {

LoadMoreWrapper::LoadMoreWrapper(std::function<void()> loadMore, QWidget *content, bool moreMayCome, bool isLast,
                                 QWidget *parent)
    : QWidget(parent), loadMore_(std::move(loadMore)), content_(content), layout_(new QVBoxLayout(this)),
      moreMayCome_(moreMayCome), isLast_(isLast) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(content_);
    apply();
}

LoadMoreWrapper::LoadMoreWrapper(std::function<void()> loadMore,
                                 const std::function<QWidget *(QWidget *parent)> &makeContent, bool moreMayCome,
                                 bool isLast, QWidget *parent)
    : QWidget(parent), loadMore_(std::move(loadMore)), content_(nullptr), layout_(new QVBoxLayout(this)),
      moreMayCome_(moreMayCome), isLast_(isLast) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    content_ = makeContent(this);
    layout_->addWidget(content_);
    apply();
}

void LoadMoreWrapper::setFlags(bool moreMayCome, bool isLast) {
    moreMayCome_ = moreMayCome;
    isLast_ = isLast;
    apply();
}

int LoadMoreWrapper::spaceBelow() const {
    return layout_->contentsMargins().bottom();
}

void LoadMoreWrapper::apply() {
    const bool loading = moreMayCome_ && isLast_;
    if (loading) {
        if (loadMore_) {
            loadMore_();
        }
        if (!progress_) {
            auto *row = new QWidget(this);
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 12, 0, 12);
            rowLayout->addStretch();
            rowLayout->addWidget(new MovraProgressIndicator());
            rowLayout->addStretch();
            layout_->addWidget(row);
            row->show();
            progress_ = row;
        }
        layout_->setContentsMargins(0, 0, 0, 0);
        return;
    }
    delete progress_;
    layout_->setContentsMargins(0, 0, 0, isLast_ ? 16 : 0);
}

} // namespace movra
