#pragma once

// A window that hosts a lab-order dialog as a route, the way the application does, and keeps how
// the dialog ended and which failures it showed.

#include "core/bloc/error_message_box_presenter.h"
#include "core/bloc/provider_scope.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_simple_dialog.h"
#include "core/design/layout/movra_bottom_button_bar.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

namespace movra::testing_lab_orders {

inline void settle()
{
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::processEvents();
    }
}

// Keeps the error code of every failure it is asked to show.
class RecordingPresenter final : public ErrorMessageBoxPresenter
{
public:
    QStringList shown;
    QList<FailurePtr> failures;
    QCoro::Task<> showMovraErrorMessageBox(QWidget*, FailurePtr failure) override
    {
        failures.append(failure);
        shown.append(failure ? failure->errorCode() : QString());
        co_return;
    }
};

template<class Page>
class LabOrderDialogHost
{
protected:
    void hostDialogs()
    {
        root.resize(1400, 900);
        DialogNavigator::markAsHost(&root);
        ProviderScope::of(&root)->provide<ErrorMessageBoxPresenter>(presenter);
        root.show();
    }
    void closeDialogs()
    {
        while (DialogNavigator::of(&root)->canPop()) {
            DialogNavigator::of(&root)->top()->pop();
        }
        settle();
    }
    // Opens the page `make` builds as a route and keeps its result once it closes.
    void push(std::function<Page*(QWidget*)> make)
    {
        route = DialogNavigator::of(&root)->push([this, make](QWidget* parent) -> QWidget* {
            page = make(parent);
            return page;
        });
        QObject::connect(route, &DialogRoute::finished, &root, [this](const QVariant& value) {
            result = value;
            closed = true;
        });
        settle();
    }
    MovraBottomButtonBar* buttons() const
    {
        MovraSimpleDialog* dialog = page ? page->view()->dialog() : nullptr;
        return dialog ? dialog->buttonBar() : nullptr;
    }

    QWidget root;
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    QPointer<DialogRoute> route;
    QPointer<Page> page;
    QVariant result;
    bool closed = false;
};

} // namespace movra::testing_lab_orders
