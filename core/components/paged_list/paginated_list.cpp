#include "core/components/paged_list/paginated_list.h"

#include <QVBoxLayout>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace movra {

QString paginatedListViewLabel(const std::type_info &type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                  std::free);
    return QStringLiteral("PaginatedListView-") +
           QString::fromLatin1(status == 0 && name ? name.get() : type.name());
}

PaginatedListBase::PaginatedListBase(QWidget *parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
}

void PaginatedListBase::setContent(QWidget *content, PaginatedListContent kind) {
    kind_ = kind;
    if (content_ == content) {
        return;
    }
    delete content_;
    content_ = content;
    if (content_) {
        layout_->addWidget(content_);
        content_->show();
    }
}

} // namespace movra
