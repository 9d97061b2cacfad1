/*
 * Shows the dialog in which a tenant is edited and ties its forms to the cubit. The page finds the
 * repositories, creates and provides the cubit, places the view and then starts the load. The view
 * swaps its whole content when loading begins or ends, and between those points adjusts the forms
 * that are already there. Form callbacks change the cubit's state, and the resulting state comes
 * back through follow(). A completed save pops the route.
 */
#include "core/components/features/edit_tenant/edit_tenant_dialog.h"

#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/provider_scope.h"
#include "core/components/settings/settings_cubit.h"
#include "core/bloc/state_binding.h"
#include "core/components/features/edit_tenant/edit_tenant_cubit.h"
#include "core/components/forms/address/address_form.h"
#include "core/components/forms/contact_data/contact_data_form.h"
#include "core/components/forms/image_section/image_section_form.h"
#include "core/components/forms/personal_data/customer_name_form.h"
#include "core/components/forms/section/rebuilt_section.h"
#include "core/components/forms/section/replaced_content.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_anchor_dialog.h"
#include "core/design/dialogs/movra_basic_dialog.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/text_fields/movra_text_field.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/repositories/reference_data/domain/reference_data_repositories.h"
#include "core/repositories/tenant/domain/tenant_repository.h"
#include "kivo_localization/l10n.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QVBoxLayout>

namespace movra {

namespace {

// Runs the function from the event loop instead of at once. A form's callback can lead through the
// cubit back to follow(); rebuilding the section there would replace the form while its own
// callback is still running. The context must not be null, and nothing runs once it is destroyed.
void later(QWidget* context, std::function<void()> run)
{
    QPointer<QWidget> guard(context);
    QMetaObject::invokeMethod(
        context,
        [guard, run = std::move(run)] {
            if (guard) {
                run();
            }
        },
        Qt::QueuedConnection);
}

} // namespace

EditTenantView::EditTenantView(EditTenantCubit& cubit, EditTenantImageEditor editImage, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_editImage(std::move(editImage))
{
    setObjectName(QStringLiteral("editTenantView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Rebuilds only when loading starts or ends. An edit emits a state too, and building all forms
    // anew for it would take the focus and the cursor from the field being typed in.
    buildFrom<EditTenantState>(
        m_cubit, this, [this](const EditTenantState&) { rebuild(); },
        [](const EditTenantState& previous, const EditTenantState& current) {
            return previous.isLoading != current.isLoading;
        });
    // Gets the previous state as well, which follow() needs to find out what changed.
    listenTo<EditTenantState>(m_cubit, this, [this](const EditTenantState& previous, const EditTenantState& current) {
        follow(previous, current);
    });
}

void EditTenantView::rebuild()
{
    retireContent(this, m_current);
    // These point into the content just retired. They are cleared before new content is built, so
    // that follow(), save() and the accessors find null and not a form on its way out.
    m_anchor = nullptr;
    m_nameForm = nullptr;
    m_addressSection = nullptr;
    m_address = nullptr;
    m_contact = nullptr;
    m_imageSection = nullptr;
    m_images = nullptr;
    if (m_cubit.state().isLoading) {
        showContent(this, m_current, loadingContent(this, QStringLiteral("editTenantProgress")));
    } else {
        showContent(this, m_current, buildDialog());
    }
}

// Describes the four sections by builder functions and hands them to the anchor dialog. A builder
// sets its member pointer when it runs, so such a pointer can still be null after this returns,
// and follow() checks for that.
QWidget* EditTenantView::buildDialog()
{
    const auto& texts = L10n::current();
    // Callbacks given to the forms hold guarded pointers, which turn null when the cubit or the
    // view is destroyed, so a late call finds nothing to act on.
    QPointer<EditTenantCubit> cubit(&m_cubit);
    QPointer<EditTenantView> self(this);

    QList<MovraDialogOption> options;
    options << MovraDialogOption{
        texts.tenant_sidebar_item_mobile_dialog_title(),
        [this, cubit](QWidget* parent) -> QWidget* {
            const auto& l = L10n::current();
            // Read when the builder runs, so the form starts with the values of that moment.
            const EditTenantState& s = m_cubit.state();
            m_nameForm =
                new CustomerNameForm(NameLine{l.surgery_address_form_company_name(), s.name,
                                              forwardTo(cubit, &EditTenantCubit::updateNameMain)},
                                     NameLine{l.company_address_form_company_name_suffix(), s.nameAdditionOne,
                                              forwardTo(cubit, &EditTenantCubit::updateNameOptionalLineOne)},
                                     NameLine{l.surgery_address_form_company_second_name_suffix(), s.nameAdditionTwo,
                                              forwardTo(cubit, &EditTenantCubit::updateNameOptionalLineTwo)},
                                     parent);
            m_nameForm->setObjectName(QStringLiteral("tenantNameForm"));
            return m_nameForm;
        },
        {}};
    options << MovraDialogOption{texts.create_customer_view_anchor_title_address(),
                                 [this](QWidget* parent) -> QWidget* {
                                     // The address form sits in a section that can build it again,
                                     // as a new country needs another form. The inner builder sets
                                     // m_address on each run, so the pointer moves on to the new
                                     // form.
                                     m_addressSection = new RebuiltSection(
                                         [this](QWidget* host) -> QWidget* {
                                             m_address = static_cast<AddressForm*>(buildAddressForm(host));
                                             return m_address;
                                         },
                                         parent);
                                     m_addressSection->setObjectName(QStringLiteral("tenantAddressSection"));
                                     return m_addressSection;
                                 },
                                 {}};
    options << MovraDialogOption{texts.create_customer_view_anchor_title_contact_data(),
                                 [this, cubit](QWidget* parent) -> QWidget* {
                                     // Built once per dialog, without a section around it. A
                                     // change of country reaches it through setCountries() in
                                     // follow(), so entries being typed are not thrown away with
                                     // the form.
                                     const EditTenantState& s = m_cubit.state();
                                     ContactDataFormParams p = editContactDataFormParams(
                                         this, s.country, s.availableCountries, s.emailAddresses, s.phoneNumbers);
                                     p.phonePreselection = PreselectPhoneNumberType::businessLandline;
                                     p.eMailPreselection = PreselectEmailType::business;
                                     p.onPhoneNumbersChanged = forwardTo(cubit, &EditTenantCubit::updatePhoneNumbers);
                                     p.onEMailsChanged = forwardTo(cubit, &EditTenantCubit::updateEMails);
                                     m_contact = new ContactDataForm(std::move(p), parent);
                                     m_contact->setObjectName(QStringLiteral("tenantContactDataForm"));
                                     return m_contact;
                                 },
                                 {}};
    options << MovraDialogOption{texts.edit_tenant_view_dialog_image_option_title(),
                                 [this](QWidget* parent) -> QWidget* {
                                     // In a section of its own so that follow() can rebuild the
                                     // pictures and the hint without touching the other forms.
                                     m_imageSection = new RebuiltSection(
                                         [this](QWidget* host) -> QWidget* {
                                             m_images = static_cast<ImageSectionForm*>(buildImageSection(host));
                                             return m_images;
                                         },
                                         parent);
                                     m_imageSection->setObjectName(QStringLiteral("tenantImageSection"));
                                     return m_imageSection;
                                 },
                                 {}};

    MovraAnchorDialogOptions o;
    o.title = texts.edit_tenant_dialog_title();
    o.icon = glyphs::edit;
    o.groups = {MovraDialogOptionGroup<MovraDialogOption>{std::nullopt, options}};
    // Answers no once the cubit is gone, as there is nothing left to save.
    o.hasDataChanged = [cubit] { return cubit && cubit->hasDataChanged(); };
    o.primaryAction = MovraBottomButtonBarAction(texts.internal_lab_profile_edit_view_primary_action_edit(), [self] {
        if (self) {
            self->save();
        }
    });
    m_anchor = new MovraAnchorDialog(std::move(o), this);
    m_anchor->setObjectName(QStringLiteral("editTenantDialog"));
    return m_anchor;
}

// Takes its values from the current state, so a form built again by its section shows what was
// entered before.
QWidget* EditTenantView::buildAddressForm(QWidget* parent)
{
    const EditTenantState& s = m_cubit.state();
    QPointer<EditTenantCubit> cubit(&m_cubit);
    // A state without an id stands for none chosen.
    const bool hasState = s.countryState && !s.countryState->id().isEmptyUuid();
    AddressFormParams p =
        editAddressFormParams(s.availableCountries, s.country, hasState ? s.countryState : std::nullopt);
    p.streetAndNumber = s.streetAndNumber;
    p.postalCode = s.zipCode;
    p.city = s.city;
    p.onStreetAndNumberChanged = forwardTo(cubit, &EditTenantCubit::updateStreetAndNumber);
    p.onPostalCodeChanged = forwardTo(cubit, &EditTenantCubit::updateZipCode);
    p.onCityChanged = forwardTo(cubit, &EditTenantCubit::updateCity);
    p.onCountryChanged = [cubit](const std::optional<LocalizedCountry>& chosen) {
        if (cubit) {
            // No choice passes the current country again, which resets the state to its first.
            const EditTenantState& now = cubit->state();
            cubit->updateCountry(chosenCountry(chosen, now.availableCountries, now.country));
        }
    };
    // The choice is looked up in the country the cubit holds now, not in the one the form was
    // built with.
    p.onStateChanged = [cubit](const std::optional<LocalizedCountryState>& chosen) {
        if (cubit) {
            cubit->updateCountryState(chosenCountryState(chosen, cubit->state().country));
        }
    };
    auto* form = new AddressForm(std::move(p), parent);
    form->setObjectName(QStringLiteral("tenantAddressForm"));
    return form;
}

QWidget* EditTenantView::buildImageSection(QWidget* parent)
{
    const auto& l = L10n::current();
    const EditTenantState& s = m_cubit.state();
    QPointer<EditTenantCubit> cubit(&m_cubit);
    ImageSectionFormParams p;
    p.avatar = s.avatar;
    p.logo = s.logo;
    p.avatarTitle = l.edit_tenant_view_dialog_image_form_avatar_title();
    p.avatarDescription = l.edit_tenant_view_dialog_image_form_avatar_second_line();
    p.logoTitle = l.edit_tenant_view_dialog_image_form_logo_title();
    p.logoDescription = l.edit_tenant_view_dialog_image_form_logo_second_line();
    // The hint is decided while building, so it appears or goes only when the section is rebuilt.
    // One missing image of the two is enough to show it.
    if (!s.avatar || !s.logo) {
        p.warning = l.edit_tenant_view_dialog_image_form_alert_text();
    }
    p.editImage = m_editImage;
    p.onAvatarChanged = forwardTo(cubit, &EditTenantCubit::updateAvatar);
    p.onLogoChanged = forwardTo(cubit, &EditTenantCubit::updateLogo);
    auto* form = new ImageSectionForm(std::move(p), parent);
    form->setObjectName(QStringLiteral("tenantImageSectionForm"));
    return form;
}

void EditTenantView::follow(const EditTenantState& previous, const EditTenantState& current)
{
    // Reacts to the step from not complete to complete, so later states of a finished save do not
    // pop a second time. Without a route around the view there is nothing to pop.
    if (current.isComplete && !previous.isComplete) {
        if (DialogRoute* route = DialogRoute::of(this)) {
            route->pop();
        }
        return;
    }
    // When loading begins or ends, rebuild() replaces the content, and the new forms read the
    // state themselves. Only changes between two loaded states are carried into existing forms.
    if (!m_anchor || current.isLoading || previous.isLoading) {
        return;
    }
    if (m_nameForm && (previous.name != current.name || previous.nameAdditionOne != current.nameAdditionOne ||
                       previous.nameAdditionTwo != current.nameAdditionTwo)) {
        m_nameForm->setValues(current.name, current.nameAdditionOne, current.nameAdditionTwo);
    }
    // Not compared with the previous state, so the form is also handed values it already shows,
    // such as the text just typed into it.
    if (m_address) {
        m_address->showValues(current.streetAndNumber, current.zipCode, current.city);
    }
    // Switching from Germany to Austria queues a new address form and gives the contact form the
    // new country at once. Choosing another state within the same country does neither.
    if (!(previous.country == current.country) || previous.availableCountries != current.availableCountries) {
        // The address form lists the states of the country it was built for.
        later(this, [this] {
            // Checked when the queued call runs, since a rebuild() in between sets the pointer to
            // null.
            if (m_addressSection) {
                m_addressSection->rebuild();
            }
        });
        if (m_contact) {
            m_contact->setCountries(current.country, current.availableCountries);
        }
    }
    // Compares buffers, so states that merely share the same images, as after a change of name, do
    // not rebuild the cards.
    if (!sameImage(previous.avatar, current.avatar) || !sameImage(previous.logo, current.logo)) {
        // New pictures on the cards, and the hint only while one is missing.
        later(this, [this] {
            if (m_imageSection) {
                m_imageSection->rebuild();
            }
        });
    }
}

void EditTenantView::save()
{
    // Validation comes last, so it is not run while loading or without a dialog.
    if (!m_anchor || m_cubit.state().isLoading || !validateForm(m_anchor)) {
        return;
    }
    // The task starts at once and is not awaited here. Its outcome comes back as a state, through
    // follow() and rebuild().
    m_cubit.updateTenant();
}

// Dependencies that were passed in win over those found through the parent, so a caller can
// replace a single one and leave the rest to the lookup.
EditTenantPage::EditTenantPage(TenantId tenantId, EditTenantDependencies dependencies, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("editTenantPage"));
    if (!dependencies.tenants) {
        dependencies.tenants = borrowProvided<TenantRepository>(parent);
    }
    if (!dependencies.countries) {
        dependencies.countries = borrowProvided<CountryRepository>(parent);
    }
    // The country shown until the load replaces it comes from the caller, else from the settings,
    // else it is an empty one. It also remains when the load finds no countries.
    if (!dependencies.defaultCountry) {
        if (SettingsCubit* settings = parent ? findProvided<SettingsCubit>(parent) : nullptr) {
            dependencies.defaultCountry = settings->state().defaultCountry;
        }
    }
    m_cubit = new EditTenantCubit(std::move(dependencies.tenants), std::move(dependencies.countries),
                                  dependencies.defaultCountry.value_or(CountryEntity{}), std::move(tenantId),
                                  std::move(dependencies.downloadImage), this);
    // Provided before the view is made, so widgets below the page can already find the cubit while
    // they are being built.
    ProviderScope::of(this)->provide<EditTenantCubit>(m_cubit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new EditTenantView(*m_cubit, std::move(dependencies.editImage), this);
    // The layout holds the listener, which wraps the view. The view itself does not look at the
    // failure in the state.
    layout->addWidget(new BlocFailureListener<EditTenantCubit>(m_view, this));
    // Comes last, because the load emits its first state right away and the view has to be
    // subscribed by then.
    m_cubit->start(m_cubit->init());
}

EditTenantPage::~EditTenantPage()
{
    // The cubit and the widgets are children and are destroyed only after this body, so the cubit
    // is closed while all of them still exist.
    m_cubit->close();
}

// Finishes when the pushed route delivers its result. The result itself is dropped, so a caller
// learns only that the dialog is done.
QCoro::Task<> EditTenantDialog::push(routes::Pusher pusher, Arguments arguments)
{
    QCoro::Task<QVariant> pushed = routes::push(std::move(pusher), std::move(arguments));
    co_await std::move(pushed);
}

// Sets only the image editor and leaves the rest to the page's lookup from the parent. If no
// tenant repository is found there, the load ends in a failure.
QWidget* EditTenantDialog::build(QWidget* parent, TenantId tenantId, EditTenantImageEditor editImage)
{
    EditTenantDependencies dependencies;
    dependencies.editImage = std::move(editImage);
    return new EditTenantPage(std::move(tenantId), std::move(dependencies), parent);
}

// Null while loading. A new dialog is made after each load or save attempt, so the pointer should
// not be kept.
MovraAnchorDialog* EditTenantView::anchorDialog() const
{
    return m_anchor;
}

CustomerNameForm* EditTenantView::nameForm() const
{
    return m_nameForm;
}

// Changes with the country as well, since the section then builds another form.
AddressForm* EditTenantView::addressForm() const
{
    return m_address;
}

ContactDataForm* EditTenantView::contactDataForm() const
{
    return m_contact;
}

// Replaced after a change of image, once the queued rebuild has run.
ImageSectionForm* EditTenantView::imageSection() const
{
    return m_images;
}

} // namespace movra
