/*
 * Turns route matches into widgets: a dialog builder or buildShellPage reads typed arguments out
 * of the match and builds the dialog or page from them. Those widgets get callbacks that lead back
 * to the router, either replacing the page through goNamed or pushing a dialog whose result a
 * coroutine awaits and hands on. Dialog builders that need the root hold it in a QPointer and
 * offer empty or idle actions once it is gone. Building a shell page reads the session, the push
 * cubit and the provider scope, so the root must have set these up first.
 */
#include "pelvora/app/pelvora.h"

#include "core/bloc/provider_scope.h"
#include "core/components/settings/settings_cubit.h"
#include "core/components/edit_image/edit_image_dialog.h"
#include "core/components/features/animal_edit/edit_animal_dialog.h"
#include "core/components/features/box_dialogs/create_box_dialog.h"
#include "core/components/features/box_dialogs/edit_box_dialog.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/components/features/customer_edit/edit_customer_dialog.h"
#include "core/components/features/customers/customer_details_page.h"
#include "core/components/features/customers/customers_page.h"
#include "core/components/features/device_management/device_manager_page.h"
#include "core/components/features/edit_tenant/edit_tenant_dialog.h"
#include "core/components/features/edit_user/edit_user_dialog.h"
#include "core/components/features/invite_team_members/invite_team_member_dialog.h"
#include "core/components/features/lab_device_dialog/add_laboratory_device_dialog.h"
#include "core/components/features/lab_order_info/lab_order_info_dialog.h"
#include "core/components/features/lab_orders/external_lab_next_steps_dialog.h"
#include "core/components/features/lab_orders/external_lab_profile_edit_dialog.h"
#include "core/components/features/lab_orders/lab_profile_edit_dialog.h"
#include "core/components/features/lab_result_connect/lab_result_connect_dialog.h"
#include "core/components/features/lab_result_email_dispatch/lab_result_email_dispatch_dialog.h"
#include "core/components/features/medical_case_details/medical_care_actions.h"
#include "core/components/features/medical_case_details/medical_case_details_page.h"
#include "core/components/features/medical_case_dialog/medical_case_edit_dialog.h"
#include "core/components/features/medical_treatment_dialog/medical_treatment_dialog.h"
#include "core/components/features/patient_history/presentation/patient_history_dialog.h"
#include "core/components/features/patient_manager/patient_manager_page.h"
#include "core/components/features/push_navigation/push_navigation_handler.h"
#include "core/components/features/push_navigation/push_notification_cubit.h"
#include "core/components/features/reset_password/reset_password_dialog.h"
#include "core/components/features/tenant_settings/tenant_settings_page.h"
#include "core/components/features/test_guide/test_guide_page.h"
#include "core/components/features/treatment_timeline/medical_case_process.h"
#include "core/components/features/treatment_timeline/medical_treatments_page.h"
#include "core/components/use_cases/medical_case_use_case.h"
#include "core/repositories/lab_data/domain/lab_data_repository.h"
#include "core/repositories/notification/domain/notification_repository.h"
#include "core/repositories/tenant/domain/tenant_repository.h"
#include "core/repositories/user/domain/movra_user_repository.h"
#include "kivo_localization/l10n.h"
#include "pelvora/pages/shell_pages.h"
#include "pelvora/router/dialog_route_builders.h"
#include "pelvora/router/quarro_router.h"
#include "core/components/routes/route_arguments.h"
#ifndef MOVRA_PRODUCTION
#include "core/components/features/developer/developer_page.h"
#endif

#include <QPointer>
#include <QUrl>

// How the features are wired into the root: the dialog routes, the pages of the signed-in area
// and the actions through which features open each other.

namespace movra {

namespace {

// Wraps a repository found in the scope in a shared_ptr for services that ask for one. The empty
// deleter makes the reference count meaningless for lifetime: dropping the last copy deletes
// nothing, and holding a copy does not keep the repository alive. With the default deleter,
// closing a page would destroy an object the scope still hands out.
template<class Repository>
std::shared_ptr<Repository> shared(const ProviderScope& scope)
{
    Repository* found = scope.get<Repository>();
    // The scope owns it for the whole run; share without taking ownership.
    return std::shared_ptr<Repository>(found, [](Repository*) {});
}

// The patient combo box adds the customer, then the animal itself (it selects the animal made).
QCoro::Task<std::optional<PatientOwnerId>> addOwnerFlow(EditCustomerDialog::Presenter push)
{
    // Not a coroutine itself: the task made by addOwner is returned as it is, so the caller awaits
    // the dialog directly.
    return EditCustomerDialog::addOwner(std::move(push));
}

// Awaits the animal dialog for the given owner and reduces its answer to a plain list. Callers
// need no separate case for a dialog that ended without an answer: nullopt becomes an empty list,
// while a list of one id comes back as that same list.
QCoro::Task<QList<TypedAnimalId>> addAnimalFlow(Pelvora::RoutePusher push, PatientOwnerId ownerId)
{
    // Adapts the pusher to the signature the animal dialog expects. RoutePusher takes only a name
    // and a query, so the third argument, the attached value, is dropped here. The adapter is a
    // local of this coroutine and so lives in its frame until the await below has finished.
    EditAnimalDialog::RoutePusher routes = [push](QString name, EditAnimalDialog::Query query, QVariant) {
        return push(name, query);
    };
    // The task is a named local rather than a temporary inside the co_await expression, for the
    // compiler reason given in editImageFlow. Keep this form in the other flows too.
    QCoro::Task<std::optional<QList<TypedAnimalId>>> shown = EditAnimalDialog::show(routes, ownerId);
    const std::optional<QList<TypedAnimalId>> created = co_await std::move(shown);
    QList<TypedAnimalId> ids = created.value_or(QList<TypedAnimalId>{});
    co_return ids;
}

// Completes once the pushed customer dialog has completed, and ignores its result. The email
// dispatch dialog receives this as a task, so it can wait for the edit to end before it goes on.
QCoro::Task<> editCustomerFlow(Pelvora::RoutePusher push, PatientOwnerId ownerId)
{
    const auto query = EditCustomerDialog::query(ownerId);
    QCoro::Task<QVariant> pushed = push(QString::fromLatin1(EditCustomerDialog::kRouteName), query);
    co_await std::move(pushed);
}

// Opens the case dialog for a new case of the given animal and owner and yields the id of the
// case. A dialog that ends without a result yields nullopt.
QCoro::Task<std::optional<MedicalCaseId>> createCaseFlow(Pelvora::RoutePusher push, PatientOwnerId ownerId,
                                                         TypedAnimalId animalId)
{
    // The false asks for an editable dialog (timelineActions passes true for read-only), and
    // nullopt means there is no existing case to load. The animal comes before the owner here, the
    // reverse of this function's own parameter order.
    QCoro::Task<std::optional<MedicalCaseEditDialogResult>> pushed =
        MedicalCaseEditDialog::push(push, false, std::nullopt, std::move(animalId), std::move(ownerId));
    const std::optional<MedicalCaseEditDialogResult> result = co_await std::move(pushed);
    std::optional<MedicalCaseId> id = result ? result->medicalCaseId : std::nullopt;
    co_return id;
}

} // namespace

// The dialog routes whose features have landed; the others show a pending dialog.
void Pelvora::registerFeatureDialogs()
{
    // Builders run long after this method returns, whenever their route is opened. Those that need
    // the root therefore capture this guarded pointer instead of this, and test it at the time of
    // the call.
    QPointer<Pelvora> self(this);
    m_dialogs->registerBuilder(
        QString::fromLatin1(routes::ImageUploadArguments::kRouteName),
        [](const router::RouteMatch& match, const QVariant& attached, QWidget* parent) -> QWidget* {
            // The image bytes arrive as the value attached to the route, separately from its
            // query. An invalid variant leaves the optional empty, which differs from an image of
            // zero bytes: editImageFlow attaches nothing when it starts without an image, and that
            // case ends here as nullopt.
            std::optional<QByteArray> image;
            if (attached.isValid() && attached.canConvert<QByteArray>()) {
                image = attached.toByteArray();
            }
            const auto args = routes::ImageUploadArguments::fromMatch(match, image);
            return EditImageDialog::buildPage(parent, args.image, args.isAvatar);
        });
    m_dialogs->registerBuilder(QString::fromLatin1(routes::PatientHistoryArguments::kRouteName),
                               [](const router::RouteMatch& match, const QVariant&, QWidget* parent) {
                                   const auto args = routes::PatientHistoryArguments::fromMatch(match);
                                   return PatientHistoryDialog::build(parent, args.isTableTab, args.medicalTreatmentId);
                               });
    m_dialogs->registerBuilder(QString::fromLatin1(AddLaboratoryDeviceDialog::kRouteName),
                               [](const router::RouteMatch& match, const QVariant&, QWidget* parent) {
                                   const auto args = routes::AddLabDeviceArguments::fromMatch(match);
                                   // The braces fill the dialog's options by position, so these
                                   // four values must stay in the order in which the options type
                                   // declares them.
                                   return AddLaboratoryDeviceDialog::build(parent,
                                                                           {args.boxSerialNumber, args.boxVersion,
                                                                            args.isUpdatePossible, args.labDeviceId});
                               });
    m_dialogs->registerBuilder(
        QString::fromLatin1(routes::LabResultConnectArguments::kRouteName),
        [self](const router::RouteMatch& match, const QVariant&, QWidget* parent) -> QWidget* {
            LabResultConnectPageOptions options;
            options.medicalTreatmentId = routes::LabResultConnectArguments::fromMatch(match).medicalTreatmentId;
            // Without the root there is nothing to push dialogs on, so the three callbacks stay
            // unset and the dialog is built with the treatment id alone.
            if (self) {
                // Each callback takes its own copy of the pusher. They are called while the dialog
                // is open, when this local is long gone.
                const RoutePusher push = self->routePusher();
                options.addOwner = [push] { return addOwnerFlow(push); };
                options.addAnimal = [push](PatientOwnerId owner) { return addAnimalFlow(push, std::move(owner)); };
                options.createCase = [push](PatientOwnerId owner, TypedAnimalId animal) {
                    return createCaseFlow(push, std::move(owner), std::move(animal));
                };
            }
            return LabResultConnectDialog::build(parent, std::move(options));
        });
    m_dialogs->registerBuilder(QString::fromLatin1(routes::MedicalTreatmentDialogArguments::kRouteName),
                               [self](const router::RouteMatch& match, const QVariant&, QWidget* parent) -> QWidget* {
                                   const auto args = routes::MedicalTreatmentDialogArguments::fromMatch(match);
                                   return MedicalTreatmentDialog::build(
                                       parent, args.medicalTreatmentId,
                                       MedicalTreatmentDialogView::AssignCase([self](const MedicalTreatmentId& id) {
                                           // The root is tested when the user asks to assign a
                                           // case, not when the dialog is built. The connect
                                           // dialog opens for the same treatment, and nothing here
                                           // waits for its result.
                                           if (self) {
                                               routes::push(self->routePusher(), routes::LabResultConnectArguments{id});
                                           }
                                       }));
                               });
    m_dialogs->registerBuilder(QString::fromLatin1(routes::InviteTeamMemberArguments::kRouteName),
                               [](const router::RouteMatch& match, const QVariant&, QWidget* parent) {
                                   return InviteTeamMemberDialog::build(
                                       parent, routes::InviteTeamMemberArguments::fromMatch(match).tenantId);
                               });
    m_dialogs->registerBuilder(
        QString::fromLatin1(routes::ResetPasswordArguments::kRouteName),
        [](const router::RouteMatch&, const QVariant&, QWidget* parent) { return ResetPasswordDialog::build(parent); });
    m_dialogs->registerBuilder(QString::fromLatin1(routes::CreateBoxArguments::kRouteName),
                               [](const router::RouteMatch& match, const QVariant&, QWidget* parent) {
                                   return CreateBoxDialog::build(parent,
                                                                 routes::CreateBoxArguments::fromMatch(match).tenantId);
                               });
    m_dialogs->registerBuilder(QString::fromLatin1(routes::EditBoxArguments::kRouteName),
                               [](const router::RouteMatch& match, const QVariant&, QWidget* parent) {
                                   const auto args = routes::EditBoxArguments::fromMatch(match);
                                   return EditBoxDialog::build(parent, args.tenantId, args.boxSerialNumber);
                               });
    m_dialogs->registerBuilder(QString::fromLatin1(EditAnimalDialog::kRouteName), [](const router::RouteMatch& match,
                                                                                     const QVariant&, QWidget* parent) {
        const auto args = routes::EditAnimalArguments::fromMatch(match);
        return EditAnimalDialog::build(parent, args.patientOwnerId, args.animalId, args.shouldAddWeight);
    });
    m_dialogs->registerBuilder(
        QString::fromLatin1(MedicalCaseEditDialog::kRouteName),
        [self](const router::RouteMatch& match, const QVariant&, QWidget* parent) -> QWidget* {
            const auto args = routes::CreateEditMedicalCaseArguments::fromMatch(match);
            MedicalCaseEditPageArguments arguments;
            arguments.isReadOnly = args.readOnlyMode;
            arguments.medicalCaseId = args.medicalCaseId;
            // A patient is preselected only if the route names one. Both ids come as a pair and
            // are passed on in the same order, so either both are set or neither is.
            if (args.patient) {
                arguments.preselectedPatient = PreselectedPatient{args.patient->first, args.patient->second};
            }
            // The actions are made anew for each dialog. If the root is gone, a default set takes
            // their place and the dialog still opens.
            return MedicalCaseEditDialog::build(parent, arguments,
                                                self ? self->medicalCaseDialogActions() : MedicalCaseDialogActions{});
        });
    m_dialogs->registerBuilder(
        QString::fromLatin1(EditCustomerDialog::kRouteName),
        [self](const router::RouteMatch& match, const QVariant&, QWidget* parent) {
            const auto args = routes::EditCustomerArguments::fromMatch(match);
            EditCustomerActions actions;
            actions.openAnimalDialog = [self](const PatientOwnerId& id) {
                if (self) {
                    // The arguments are positional: owner, whether to add a weight, animal. With
                    // false and nullopt the animal dialog opens for this customer without an
                    // existing animal. customersNavigation fills the same type in the same order
                    // when it edits one.
                    const auto query = routes::EditAnimalArguments{id, false, std::nullopt}.query();
                    self->m_router.push(QString::fromLatin1(EditAnimalDialog::kRouteName), query);
                }
            };
            return EditCustomerDialog::build(parent, args.patientOwnerId, args.hasSecondaryAction, actions);
        });
    m_dialogs->registerBuilder(QString::fromLatin1(routes::EditUserArguments::kRouteName),
                               [](const router::RouteMatch& match, const QVariant&, QWidget* parent) {
                                   return EditUserDialog::build(parent,
                                                                routes::EditUserArguments::fromMatch(match).userId);
                               });
    m_dialogs->registerBuilder(QString::fromLatin1(routes::EditTenantArguments::kRouteName),
                               [self](const router::RouteMatch& match, const QVariant&, QWidget* parent) {
                                   // The image editor lets this dialog open the image dialog on
                                   // top of itself and await the chosen bytes. An empty editor
                                   // stands in when the root no longer exists.
                                   return EditTenantDialog::build(
                                       parent, routes::EditTenantArguments::fromMatch(match).tenantId,
                                       self ? self->imageEditor() : EditTenantImageEditor{});
                               });
    m_dialogs->registerBuilder(
        QString::fromLatin1(LabResultEmailDispatchDialog::kRouteName),
        [self](const router::RouteMatch& match, const QVariant&, QWidget* parent) -> QWidget* {
            const auto args = routes::LabResultEmailDispatchArguments::fromMatch(match);
            // The language is read once, when the dialog is built. Changing the setting while the
            // dialog is open does not alter the value passed here.
            const SystemLanguage language = self ? self->m_settings->state().appSystemLanguage : SystemLanguage{};
            const RoutePusher push = self ? self->routePusher() : RoutePusher{};
            OpenCustomerDialog openCustomer;
            // An empty pusher is false, which happens when the root is gone. The callback is then
            // left empty too, rather than being a callable that would fail when it invokes the
            // empty pusher.
            if (push) {
                openCustomer = [push](PatientOwnerId id) { return editCustomerFlow(push, std::move(id)); };
            }
            return LabResultEmailDispatchDialog::build(parent, args.medicalTreatmentId, args.patientOwnerId,
                                                       args.patientId, args.isExternalPms, language, openCustomer);
        });
    m_dialogs->registerBuilder(QString::fromLatin1(LabProfileEditDialog::kRouteName),
                               [](const router::RouteMatch& match, const QVariant&, QWidget* parent) -> QWidget* {
                                   const auto args = routes::LabProfileArguments::fromMatch(match);
                                   return LabProfileEditDialog::build(parent, args.medicalCaseId, args.treatmentId);
                               });
    m_dialogs->registerBuilder(QString::fromLatin1(ExternalLabProfileEditDialog::kRouteName),
                               [self](const router::RouteMatch& match, const QVariant&, QWidget* parent) -> QWidget* {
                                   const auto args = routes::ExternalLabProfileArguments::fromMatch(match);
                                   return ExternalLabProfileEditDialog::build(
                                       parent, args.medicalCaseId, args.treatmentId,
                                       [push = self ? self->routePusher() : RoutePusher{}](const TestGuideId& id) {
                                           routes::push(push, routes::LabOrderInfoArguments{id});
                                       });
                               });
    m_dialogs->registerBuilder(QString::fromLatin1(ExternalLabNextStepsDialog::kRouteName),
                               [](const router::RouteMatch& match, const QVariant&, QWidget* parent) -> QWidget* {
                                   return ExternalLabNextStepsDialog::build(
                                       parent, routes::ExternalLabNextStepsArguments::fromMatch(match).treatmentId);
                               });
    m_dialogs->registerBuilder(QString::fromLatin1(routes::LabOrderInfoArguments::kRouteName),
                               [](const router::RouteMatch& match, const QVariant&, QWidget* parent) {
                                   const auto args = routes::LabOrderInfoArguments::fromMatch(match);
                                   return LabOrderInfoDialog::build(parent, args.testGuideId);
                               });
}

// Opens a dialog route and completes with its result; nothing once the root is gone.
Pelvora::RoutePusher Pelvora::routePusher()
{
    // The returned pusher may be copied into any number of callbacks and may outlive the root,
    // since it holds only this guarded pointer.
    QPointer<Pelvora> self(this);
    return [self](const QString& name, const QList<QPair<QString, QString>>& query) -> QCoro::Task<QVariant> {
        // Copies before the await: the caller's arguments may not outlive it.
        const QString routeName = name;
        const QList<QPair<QString, QString>> items = query;
        // A missing root is no error for the caller: the task completes at once with an invalid
        // QVariant, and no route is opened.
        if (!self) {
            co_return QVariant();
        }
        // The captured pointer is read only up to this point, before the coroutine first suspends.
        // Captures live in the lambda object and not in the coroutine frame, and that object may
        // be destroyed while the dialog is open. After the await only locals of the frame may be
        // used.
        QCoro::Task<QVariant> pushed = self->m_router.push(routeName, items);
        co_return co_await std::move(pushed);
    };
}

// The settings of the user and the practice ("/user_manager").
QWidget* Pelvora::buildSettingsPage()
{
    // The scope is looked up from the root itself, because the page that will use these services
    // does not exist yet. The repositories must have been provided before the first settings page
    // is built.
    const ProviderScope& scope = *ProviderScope::of(this);
    TenantSettingsServices services;
    services.users = shared<MovraUserRepository>(scope);
    services.tenants = shared<TenantRepository>(scope);
    services.notifications = shared<NotificationRepository>(scope);
    services.labData = shared<LabDataRepository>(scope);
    services.settings = m_settings;
    services.changeStream = m_changeStream;
    QPointer<Pelvora> self(this);
    services.pushRoute = routePusher();
    services.openUrl = [self](const QUrl& url) {
        // Two things may be absent: the root, and the opener, which the start-up services may
        // leave empty. In either case the link does nothing.
        if (self && self->m_services.openUrl) {
            self->m_services.openUrl(url);
        }
    };
    // The device leaves push messaging before the session ends, so no message reaches a
    // signed-out device.
    services.signOut = [self]() -> void {
        if (!self) {
            return;
        }
        // The root goes in as a parameter and not as a capture on purpose. This lambda is a
        // temporary that is destroyed at the end of the statement, along with its captures, while
        // parameters are copied into the coroutine frame and survive the await. The returned task
        // is not kept, because signOut has no caller to report to.
        [](QPointer<Pelvora> root) -> QCoro::Task<> {
            co_await root->m_push->deregisterDeviceToken();
            // The root may have been destroyed while the device token was being deregistered, so
            // the pointer is tested again before the session is touched.
            if (root) {
                root->m_services.session->unauthorized();
            }
        }(self);
    };
    const QString version = m_services.installedVersion;
    services.version = [version] { return PackageInfo{version, QString()}; };
    // The tenant is taken from the session at this moment and stays fixed for the life of the
    // page, unlike the device manager, which asks again through a callback. The page is created
    // without a parent, and buildShellPage passes it to the scaffold.
    auto* page =
        createTenantSettingsPage(TenantId(m_services.session->tenantId().value_or(QString())), services, nullptr);
    page->setObjectName(QStringLiteral("userManagerPage"));
    return page;
}

// Picks the page by route name, then wraps it in the frame shared by the signed-in area and
// connects push navigation. The caller gets the scaffold, never the bare page.
QWidget* Pelvora::buildShellPage(const router::RouteMatch& match, QWidget* parent)
{
    const QString& name = match.route->name;
    QWidget* page = nullptr;
    if (name == router::names::emptyPage) {
        page = new EmptyPage;
    } else if (name == router::names::developerPage) {
#ifndef MOVRA_PRODUCTION
        QPointer<Pelvora> self(this);
        page = new DeveloperPage(DeveloperPage::actionsFor(*m_services.session, imageEditor()));
        page->setObjectName(QStringLiteral("developerPage"));
#else
        // The developer header is not included in production builds, so its class cannot be named
        // here. The route itself is still handled and shows an empty page instead of falling
        // through to the settings branch.
        page = new EmptyPage;
#endif
    } else if (name == router::names::customersListPage) {
        page = new CustomersPage(CustomersDependencies::fromProvided(this), customersNavigation(), parent);
        page->setObjectName(QStringLiteral("customersPage"));
    } else if (name == router::names::customerDetailsPage) {
        // The counterpart of openCustomerDetails in customersNavigation, which writes its path
        // parameters and query from the same arguments type. A change to that type affects both
        // ends.
        const auto args = routes::CustomerDetailsArguments::fromMatch(match);
        std::optional<QString> active;
        // The page takes the active id as plain text. If the route has none, the optional stays
        // empty instead of becoming an empty string.
        if (args.activeId) {
            active = args.activeId->value();
        }
        page = new CustomerDetailsPage(args.patientOwnerId, active, CustomersDependencies::fromProvided(this),
                                       customersNavigation(), parent);
        page->setObjectName(QStringLiteral("customerDetailsPage"));
    } else if (name == router::names::patientManagerList) {
        page = buildPatientManagerPage(parent);
    } else if (name == router::names::medicalCaseDetailsPage) {
        page = buildMedicalCaseDetailsPage(match, parent);
    } else if (name == router::names::deviceManagerPage) {
        QPointer<Pelvora> self(this);
        DeviceManagerActions actions;
        // Evaluated on each call, so the page sees the session's current tenant and not the one
        // that was set when the page was built.
        actions.tenantId = [self] {
            return TenantId(self ? self->m_services.session->tenantId().value_or(QString()) : QString());
        };
        actions.pushRoute = routePusher();
        page = new DeviceManagerPage(actions, LabDevicesDependencies::fromProvided(this), parent);
        page->setObjectName(QStringLiteral("deviceManagerPage"));
    } else if (name == router::names::testGuidePage) {
        page = new TestGuideOverViewPage(TestGuideDependencies::fromProvided(this), parent);
        page->setObjectName(QStringLiteral("testGuidePage"));
    } else {
        // The settings page is the fallback for every name not matched above. A new shell route
        // without its own branch would therefore show the settings and give no error.
        page = buildSettingsPage();
    }
    AuthenticatedAreaPageScaffold::Actions actions;
    // The empty braces are the path parameters. Routes opened from the frame can carry a query but
    // no values in their path.
    actions.goNamed = [this](const QString& route, const QList<QPair<QString, QString>>& query) {
        m_router.goNamed(route, {}, query);
    };
    actions.openExternal = [this](const QUrl& url) {
        if (m_services.openUrl) {
            m_services.openUrl(url);
        }
    };
    QWidget* scaffoldParent = parent;
    // The location and the navigation entries are computed now and passed as values. The location
    // comes from the match, so the frame describes the route that was matched.
    auto* scaffold = new AuthenticatedAreaPageScaffold(page, match.uri.toString(), navigationVisibility(),
                                                       m_services.session->tenantId(), actions, scaffoldParent);
    // A push message naming a medical case opens it.
    followPushNavigation(*m_push, scaffold, [this](const QString& route, const QMap<QString, QString>& pathParameters) {
        // The target gets path parameters only, with no query, the reverse of the frame's own
        // navigation above.
        m_router.goNamed(route, pathParameters);
    });
    return scaffold;
}


// The image dialog as a route: the chosen image, or nothing when it was closed without one.
QCoro::Task<std::optional<QByteArray>> Pelvora::editImageFlow(QPointer<Pelvora> self, std::optional<QByteArray> image,
                                                              bool isCircular)
{
    // This is a static function with a guarded pointer so that the coroutine does not depend on a
    // live this. If the root is already gone, it completes at once without an image.
    if (!self) {
        co_return std::nullopt;
    }
    // Built before the await: GCC 12 destroys temporaries inside a co_await twice.
    const auto query = routes::ImageUploadArguments{isCircular, std::nullopt}.query();
    // Stays invalid when there is no starting image. The image route's builder reads an invalid
    // value as no image, so a variant holding empty bytes would mean something else.
    QVariant attached;
    if (image) {
        attached = QVariant(*image);
    }
    QCoro::Task<QVariant> pushed =
        self->m_router.push(QString::fromLatin1(routes::ImageUploadArguments::kRouteName), query, attached);
    const QVariant result = co_await std::move(pushed);
    // The starting image is passed along with the route's result. It is a by-value parameter, and
    // the variant above received a copy, so it is still intact after the await.
    co_return EditImageDialog::resultFrom(result, image);
}

Pelvora::ImageEditor Pelvora::imageEditor()
{
    QPointer<Pelvora> self(this);
    // The lambda only forwards and is not a coroutine. The pointer, the image and the flag become
    // parameters in the frame of editImageFlow, so the editor may be destroyed while the dialog is
    // open. The widget argument is unused because the router decides where the dialog appears.
    return [self](QWidget*, std::optional<QByteArray> image, bool isCircular) {
        return editImageFlow(self, std::move(image), isCircular);
    };
}

// Opens the dialogs that the timeline, the process bar and the treatment list items offer.
TreatmentTimelineActions Pelvora::timelineActions()
{
    QPointer<Pelvora> self(this);
    // For dialogs whose result nobody needs: the task returned by the router is dropped. The
    // actions further down use the awaitable pusher because the dialogs' own open functions ask
    // for one.
    const auto push = [self](const QString& name, const QList<QPair<QString, QString>>& query) {
        if (self) {
            self->m_router.push(name, query);
        }
    };
    TreatmentTimelineActions actions;
    actions.pushDialog = push;
    // A new reference-lab order with tests is followed by its next steps.
    const RoutePusher pusher = routePusher();
    actions.openLabProfileDialog = [pusher](const MedicalCaseId& medicalCase,
                                            const std::optional<MedicalTreatmentId>& t) {
        LabProfileEditDialog::open(pusher, medicalCase, t);
    };
    actions.openExternalLabProfileDialog = [pusher, self](const MedicalCaseId& medicalCase,
                                                          const std::optional<MedicalTreatmentId>& t) {
        // The root is handed over as a guarded QObject next to the pusher. It reads as null once
        // the root is destroyed, also if that happens while the dialog is open.
        ExternalLabProfileEditDialog::open(pusher, QPointer<QObject>(self.data()), medicalCase, t);
    };
    actions.openMedicalCaseReadOnly = [pusher](const MedicalCaseId& medicalCase) {
        // The true selects read-only mode for an existing case. createCaseFlow passes false and no
        // case to the same function.
        MedicalCaseEditDialog::push(pusher, true, medicalCase);
    };
    return actions;
}

MedicalCaseDialogActions Pelvora::medicalCaseDialogActions()
{
    // A single pusher is copied into all three actions. The returned set holds no raw pointer to
    // the root and may be stored by the dialog for as long as it likes.
    const RoutePusher push = routePusher();
    MedicalCaseDialogActions actions;
    actions.pushDialog = push;
    actions.addOwner = [push] { return addOwnerFlow(push); };
    actions.addAnimal = [push](PatientOwnerId ownerId) { return addAnimalFlow(push, std::move(ownerId)); };
    return actions;
}

CustomersNavigation Pelvora::customersNavigation()
{
    QPointer<Pelvora> self(this);
    CustomersNavigation navigation;
    navigation.openCustomerDetails = [self](const PatientOwnerId& id, const std::optional<UniqueId>& activeId) {
        if (!self) {
            return;
        }
        // One arguments object supplies the name, the path parameters and the query, which keeps
        // the three consistent. The route is reached with goNamed, so details are a page of their
        // own and not a dialog over the list.
        const routes::CustomerDetailsArguments page{id, activeId};
        self->m_router.goNamed(QString::fromLatin1(page.kRouteName), page.pathParameters(), page.query());
    };
    const RoutePusher pusher = routePusher();
    navigation.editCustomer = [pusher](const std::optional<PatientOwnerId>& id) {
        EditCustomerDialog::push(pusher, id);
    };
    navigation.editAnimal = [pusher](const PatientOwnerId& owner, const std::optional<TypedAnimalId>& animal,
                                     bool shouldAddWeight) {
        routes::push(pusher, routes::EditAnimalArguments{owner, shouldAddWeight, animal});
    };
    navigation.leave = [self] {
        if (self) {
            // Leaving goes to the customer list by name and not one step back, so it ends there no
            // matter how the details page was reached.
            self->m_router.goNamed(router::names::customersListPage);
        }
    };
    // Built once and copied into the callback below, so each treatments page made by it offers the
    // same set of dialogs.
    const TreatmentTimelineActions timeline = timelineActions();
    navigation.treatmentsPage = [timeline](const PatientOwnerPtr& owner, const PatientPtr& patient,
                                           QWidget* pageParent) -> QWidget* {
        // No case id or treatment id is set here, so the page is given only the patient and the
        // owner. The record on the case details page sets both.
        MedicalTreatmentsPageOptions options;
        options.patient = patient;
        options.patientOwner = owner;
        options.actions = timeline;
        return new MedicalTreatmentsPage(std::move(options), pageParent);
    };
    return navigation;
}

QWidget* Pelvora::buildPatientManagerPage(QWidget* parent)
{
    QPointer<Pelvora> self(this);
    PatientManagerActions actions;
    actions.goNamed = [self](const QString& name, const QMap<QString, QString>& path,
                             const QList<QPair<QString, QString>>& query) {
        if (self) {
            self->m_router.goNamed(name, path, query);
        }
    };
    actions.pushDialog = routePusher();
    actions.changeStream = m_changeStream;
    const PatientManagerRepositories repositories = PatientManagerRepositories::provided(this);
    // Built from the same repositories that the page receives. The callback below captures the
    // shared pointer, so the use case lives as long as any copy of the page's actions or any cubit
    // still holds it.
    auto caseUseCase = std::make_shared<MedicalCaseUseCase>(repositories.medicalCare, repositories.patients,
                                                            repositories.patientOwners, repositories.users);
    actions.careActionsScope = [caseUseCase](QWidget* entry, QWidget* content) -> QWidget* {
        // Each entry gets its own cubit with the entry as parent, so both are destroyed together,
        // while the use case is shared between entries. The cubit is provided before the listener
        // is created, because the listener receives only the content and the entry and no cubit
        // directly.
        auto* cubit = new MedicalCareActionsCubit(caseUseCase, entry);
        ProviderScope::of(entry)->provide<MedicalCareActionsCubit>(cubit);
        return new MedicalCareActionsFailureListener(content, entry);
    };
    actions.confirmCheckOut = [](QWidget* anchor, const MedicalCaseId& id) {
        MedicalCareActions::showMedicalCaseDialogCheckOut(anchor, id);
    };
    actions.confirmDelete = [](QWidget* anchor, const MedicalCaseId& id) {
        MedicalCareActions::showMedicalCaseDialogDelete(anchor, id);
    };
    const TreatmentTimelineActions timeline = timelineActions();
    actions.process = [timeline](const MedicalCaseProcessRequest& request, QWidget* processParent) -> QWidget* {
        // The options are given by position: case, treatment pressed, check-out, check-in flag,
        // timeline actions. The details page sets the same members by name. Here the request
        // decides whether check-in is shown.
        return new MedicalCaseProcess(
            {request.medicalCase, request.onTreatmentPressed, request.onCheckOut, request.showCheckIn, timeline},
            processParent);
    };
    auto* page = new PatientManagerPage(actions, repositories, parent);
    page->setObjectName(QStringLiteral("patientManagerPage"));
    return page;
}

QWidget* Pelvora::buildMedicalCaseDetailsPage(const router::RouteMatch& match, QWidget* parent)
{
    const auto args = routes::MedicalCaseDetailsArguments::fromMatch(match);
    QPointer<Pelvora> self(this);
    const TreatmentTimelineActions timeline = timelineActions();
    MedicalCaseDetailsActions actions;
    actions.pushDialog = routePusher();
    actions.leavePage = [self] {
        if (self) {
            // Goes to the patient list by name, so leaving works the same when the case was opened
            // directly, for example from a push message.
            self->m_router.goNamed(router::names::patientManagerList);
        }
    };
    actions.processBar = [timeline](const MedicalCase& medicalCase,
                                    std::function<void(const MedicalTreatmentId&)> pressed,
                                    std::function<void()> checkOut, QWidget* processParent) -> QWidget* {
        MedicalCaseProcessOptions options;
        options.medicalCase = medicalCase;
        options.onTreatmentPressed = std::move(pressed);
        options.onCheckOut = std::move(checkOut);
        // Fixed to false on this page, whereas the patient manager takes the value from its
        // request.
        options.showCheckIn = false;
        options.actions = timeline;
        return new MedicalCaseProcess(std::move(options), processParent);
    };
    actions.treatmentRecord = [timeline](const TreatmentRecordArguments& record, QWidget* recordParent) -> QWidget* {
        // Unlike the page made in customersNavigation, this one also carries the case, the
        // treatment to start with and a scroll controller that comes from the details page.
        MedicalTreatmentsPageOptions options;
        options.patient = record.patient;
        options.patientOwner = record.patientOwner;
        options.medicalCaseId = record.medicalCaseId;
        options.medicalTreatmentId = record.initialTreatmentId;
        options.scrollController = record.scrollController;
        options.actions = timeline;
        return new MedicalTreatmentsPage(std::move(options), recordParent);
    };
    auto* page = new MedicalCaseDetailsPage(args.medicalCaseId, args.initialTreatmentId, actions,
                                            MedicalCaseUseCase::of(this), m_changeStream, parent);
    page->setObjectName(QStringLiteral("medicalCaseDetailsPage"));
    return page;
}

} // namespace movra
