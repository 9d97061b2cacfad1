#include "pelvora/pages/shell_pages.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/text/movra_text.h"

#include <QPointer>
#include <QVBoxLayout>

namespace movra {

TitledPage::TitledPage(const QString& objectName, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
{
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* text = new MovraText(title, TextLevel::headlineMedium, this);
    text->setObjectName(QStringLiteral("pageTitle"));
    layout->addWidget(text);
    layout->addStretch(1);
}

// Adds a widget after those added before, aligned left. The cast relies on the constructor having
// installed a QVBoxLayout, so the page's layout must not be replaced by another kind.
void TitledPage::addContent(QWidget* widget)
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    widget->setParent(this);
    // The last item is the stretch, which must stay last to keep the content at the top. With the
    // title and the stretch the count is 2, so the first widget goes to index 1; the next one
    // finds a count of 3 and goes to index 2.
    column->insertWidget(column->count() - 1, widget, 0, Qt::AlignLeft);
}

EmptyPage::EmptyPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("emptyPage"));
}

RouteErrorPage::RouteErrorPage(const QString& location, std::function<void()> goHome, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("routeErrorPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(new MovraText(QStringLiteral("Page not found: ") + location, TextLevel::bodyLarge, this));
    auto* home =
        new MovraButton(ButtonType::primary,
                        MovraButtonOptions().withLabel(QStringLiteral("Home")).withOnPressed(std::move(goHome)), this);
    home->setObjectName(QStringLiteral("routeErrorHome"));
    layout->addWidget(home, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

QWidget* makePendingDialog(const QString& routeName, QWidget* parent)
{
    auto* dialog = new QWidget(parent);
    dialog->setObjectName(QStringLiteral("pendingDialog_") + routeName);
    dialog->setAutoFillBackground(true);
    dialog->setMinimumSize(360, 160);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(new MovraText(routeName, TextLevel::headlineSmall, dialog));
    // The button's callback holds a guarded pointer, which turns null if the dialog is deleted
    // first.
    QPointer<QWidget> self(dialog);
    auto* close = new MovraButton(ButtonType::secondary,
                                  MovraButtonOptions().withLabel(QStringLiteral("Close")).withOnPressed([self] {
                                      // The route is looked up at the click, not while building,
                                      // because the dialog is made before it is shown in a route.
                                      // If none is found, the click does nothing.
                                      if (DialogRoute* route = self ? DialogRoute::of(self) : nullptr) {
                                          route->pop();
                                      }
                                  }),
                                  dialog);
    close->setObjectName(QStringLiteral("pendingDialogClose"));
    layout->addWidget(close, 0, Qt::AlignRight);
    return dialog;
}

} // namespace movra
