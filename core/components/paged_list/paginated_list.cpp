/*
 * Names list views after their element type, and gives a paged list a frame that holds one content
 * widget at a time and deletes the one it replaces.
 */
#include "core/components/paged_list/paginated_list.h"

#include <QVBoxLayout>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace movra {

QString paginatedListViewLabel(const std::type_info& type)
{
    int status = 0;
    // The demangled name is allocated with malloc, hence std::free; if demangling fails, the raw
    // type name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QStringLiteral("PaginatedListView-") + QString::fromLatin1(status == 0 && name ? name.get() : type.name());
}

PaginatedListBase::PaginatedListBase(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void PaginatedListBase::setContent(QWidget* content, PaginatedListContent kind)
{
    m_kind = kind;
    if (m_content == content) {
        return;
    }
    delete m_content;
    m_content = content;
    if (m_content) {
        m_layout->addWidget(m_content);
        m_content->show();
    }
}

} // namespace movra
