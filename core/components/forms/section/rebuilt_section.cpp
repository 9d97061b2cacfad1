/*
 * Hosts one form made by a stored builder function and swaps it for a newly built one on request.
 */
#include "core/components/forms/section/rebuilt_section.h"

#include <QVBoxLayout>

namespace movra {

RebuiltSection::RebuiltSection(Builder build, QWidget* parent) : QWidget(parent), m_build(std::move(build))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_form = m_build(this);
    column->addWidget(m_form);
}

void RebuiltSection::rebuild()
{
    if (m_form) {
        m_form->hide();
        layout()->removeWidget(m_form);
        // Deferred deletion lets one of the old form's own signals trigger the rebuild.
        m_form->deleteLater();
    }
    m_form = m_build(this);
    layout()->addWidget(m_form);
}

} // namespace movra
