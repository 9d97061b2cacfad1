#include "core/components/forms/section/rebuilt_section.h"

#include <QVBoxLayout>

namespace movra {

RebuiltSection::RebuiltSection(Builder build, QWidget* parent)
    : QWidget(parent)
    , build_(std::move(build))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    form_ = build_(this);
    column->addWidget(form_);
}

void RebuiltSection::rebuild()
{
    if (form_) {
        form_->hide();
        layout()->removeWidget(form_);
        form_->deleteLater();
    }
    form_ = build_(this);
    layout()->addWidget(form_);
}

} // namespace movra
