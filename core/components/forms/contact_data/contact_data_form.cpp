/*
 * Builds the contact section of a dialog: phone rows above e-mail rows, each list with its own
 * cubit for the types and the rows. An edit leaves a row widget as a changed copy of the row and
 * goes to the list's cubit. States of that cubit reach showState, which updates the row widgets in
 * place or rebuilds them, so a widget takes over a value only when it is handed down. The form's
 * own cubit holds the countries and initial rows; when the countries change, the phone list alone
 * is made anew.
 */
#include "core/components/forms/contact_data/contact_data_form.h"

#include "core/design/focus/screen_order.h"

#include "core/bloc/provider_scope.h"
#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/components/forms/form_grid.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/text_fields/movra_text_form_field.h"
#include "core/design/value_elements/value_elements.h"
#include "kivo_localization/l10n.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace movra {
namespace {

// Shared by the type and calling code boxes of both kinds of row.
constexpr double kOverlayHeight = 300;

// Gives no validator at all when nothing is required. With an empty number the type may stay open;
// with the number "1" it must be chosen.
std::optional<MovraFormValidator> requiredWhen(bool required)
{
    return required ? std::optional<MovraFormValidator>(MovraFormValidator::required()) : std::nullopt;
}

// Leaves onChanged unset: the caller has to add its callback before it hands the params to a combo
// box.
MovraSimpleComboBoxParams<PhoneNumberTypeReference> phoneTypeParams(const QList<PhoneNumberTypeReference>& types,
                                                                    const PhoneNumber& row)
{
    MovraSimpleComboBoxParams<PhoneNumberTypeReference> p;
    p.label = L10n::current().phone_form_phone_combo_box_label();
    for (const auto& type : types) {
        p.options << MovraComboBoxOption<PhoneNumberTypeReference>{type.name(), type};
    }
    // A nil type id stands for "no type chosen", so no option is preselected for it.
    if (!row.type.id().isEmptyUuid()) {
        p.selectedOption = MovraComboBoxOption<PhoneNumberTypeReference>{row.type.name(), row.type};
    }
    // Decided once, from the number the row has now. The params must therefore be built again
    // whenever the number becomes empty or stops being empty; setPhoneNumber watches for that.
    p.validator = requiredWhen(!row.number.isEmpty());
    p.isEnabled = true;
    p.overlayHeight = kOverlayHeight;
    return p;
}

MovraSimpleComboBoxParams<QString> callingCodeParams(const QStringList& codes, const PhoneNumber& row)
{
    MovraSimpleComboBoxParams<QString> p;
    p.label = L10n::current().phone_form_phone_label();
    for (const QString& code : codes) {
        p.options << MovraComboBoxOption<QString>{code, code};
    }
    // The option is made from the row and not looked up in `codes`, so a code that the list lacks
    // is still passed as the selection. An empty code counts as no choice.
    if (!row.countryCallingCode.isEmpty()) {
        p.selectedOption = MovraComboBoxOption<QString>{row.countryCallingCode, row.countryCallingCode};
    }
    p.validator = requiredWhen(!row.number.isEmpty());
    p.isEnabled = true;
    p.overlayHeight = kOverlayHeight;
    return p;
}

// Works like phoneTypeParams, but here the address decides whether a type is required. The
// callback is added in EMailInput::applyRequired.
MovraSimpleComboBoxParams<EMailTypeReference> mailTypeParams(const QList<EMailTypeReference>& types, const EMail& row)
{
    MovraSimpleComboBoxParams<EMailTypeReference> p;
    p.label = L10n::current().phone_form_phone_combo_box_label();
    for (const auto& type : types) {
        p.options << MovraComboBoxOption<EMailTypeReference>{type.name(), type};
    }
    if (!row.typeReference.id().isEmptyUuid()) {
        p.selectedOption = MovraComboBoxOption<EMailTypeReference>{row.typeReference.name(), row.typeReference};
    }
    p.validator = requiredWhen(!row.address.isEmpty());
    p.isEnabled = true;
    p.overlayHeight = kOverlayHeight;
    return p;
}

// The layout is installed on the widget, which then owns it. A Qt widget takes only one layout, so
// call this once per widget; later code reaches it through layout().
QVBoxLayout* bareColumn(QWidget* widget)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

// --- Rows ---------------------------------------------------------------------------------

PhoneInput::PhoneInput(QList<PhoneNumberTypeReference> types, PhoneNumber phoneNumber,
                       std::function<void(const PhoneNumber&)> onChanged, QStringList callingCodes, QWidget* parent)
    : QWidget(parent)
    , m_types(std::move(types))
    , m_callingCodes(std::move(callingCodes))
    , m_row(std::move(phoneNumber))
    , m_onChanged(std::move(onChanged))
{
    auto typeParams = phoneTypeParams(m_types, m_row);
    // The callbacks read m_row when they run, so an edit builds on the row last set by
    // setPhoneNumber. They don't write m_row themselves: if the list did not hand the changed row
    // back, the next edit would start from the old values.
    typeParams.onChanged = [this](const std::optional<MovraComboBoxOption<PhoneNumberTypeReference>>& choice) {
        if (choice && m_onChanged) { // a cleared choice keeps the row's type
            m_onChanged(m_row.copyWith({}, choice->value));
        }
    };
    m_type = new MovraSimpleComboBox<PhoneNumberTypeReference>(std::move(typeParams));
    m_type->setObjectName(QStringLiteral("phoneTypeInput"));

    auto codeParams = callingCodeParams(m_callingCodes, m_row);
    codeParams.onChanged = [this](const std::optional<MovraComboBoxOption<QString>>& choice) {
        if (m_onChanged) {
            // Unlike a cleared type, a cleared code is passed on, as an empty string that replaces
            // the row's code.
            m_onChanged(m_row.copyWith({}, {}, choice ? choice->value : QString()));
        }
    };
    m_callingCode = new MovraSimpleComboBox<QString>(std::move(codeParams));
    m_callingCode->setObjectName(QStringLiteral("callingCodeInput"));

    MovraTextFormFieldConfig number;
    number.label = L10n::current().phone_form_add_phone();
    number.value = m_row.number;
    number.validator = MovraFormValidator::deprecatedPhone(L10n::current().phone_input_field_error_message());
    number.onChanged = [this](const QString& text) {
        if (m_onChanged) {
            m_onChanged(m_row.copyWith({}, {}, {}, text));
        }
    };
    m_number = followingTextField(std::move(number));
    m_number->setObjectName(QStringLiteral("phone-input"));

    bareColumn(this)->addWidget(
        formGrid({FormCell{m_type, 12, 12, 4}, FormCell{m_callingCode, 12, 6, 4}, FormCell{m_number, 12, 6, 4}}));
}

void PhoneInput::setPhoneNumber(const PhoneNumber& phoneNumber)
{
    // Both comparisons need the old row, so they come before the assignment. Typing the first
    // digit, "" to "1", changes the requirement and updates the boxes; going from "1" to "12"
    // changes neither flag and leaves the boxes alone.
    const bool requirementChanged = phoneNumber.number.isEmpty() != m_row.number.isEmpty();
    const bool choicesChanged = phoneNumber.type != m_row.type ||
                                phoneNumber.countryCallingCode != m_row.countryCallingCode;
    m_row = phoneNumber;
    if (requirementChanged || choicesChanged) {
        // Reads m_row, so it has to follow the assignment.
        applyRequired();
    }
    // Runs on every call, even when the text is only what the user has just typed.
    m_number->setTextValue(m_row.number);
}

void PhoneInput::applyRequired()
{
    // Fresh params carry no callback, so both must be set again here, by the same rules as in the
    // constructor. A change to one place has to be made in the other too.
    auto typeParams = phoneTypeParams(m_types, m_row);
    typeParams.onChanged = [this](const std::optional<MovraComboBoxOption<PhoneNumberTypeReference>>& choice) {
        if (choice && m_onChanged) {
            m_onChanged(m_row.copyWith({}, choice->value));
        }
    };
    m_type->update(std::move(typeParams));
    auto codeParams = callingCodeParams(m_callingCodes, m_row);
    codeParams.onChanged = [this](const std::optional<MovraComboBoxOption<QString>>& choice) {
        if (m_onChanged) {
            m_onChanged(m_row.copyWith({}, {}, choice ? choice->value : QString()));
        }
    };
    m_callingCode->update(std::move(codeParams));
}

EMailInput::EMailInput(QList<EMailTypeReference> types, EMail eMail, std::function<void(const EMail&)> onChanged,
                       QWidget* parent)
    : QWidget(parent)
    , m_types(std::move(types))
    , m_row(std::move(eMail))
    , m_onChanged(std::move(onChanged))
{
    // These first params have no callback; applyRequired adds it just below and needs m_type to
    // exist by then.
    m_type = new MovraSimpleComboBox<EMailTypeReference>(mailTypeParams(m_types, m_row));
    m_type->setObjectName(QStringLiteral("eMailTypeInput"));
    applyRequired();

    MovraTextFormFieldConfig address;
    address.label = L10n::current().email_form_add_mail_button();
    address.value = m_row.address;
    address.validator = MovraFormValidator::mail(L10n::current().email_input_field_error_message());
    address.onChanged = [this](const QString& text) {
        if (m_onChanged) {
            m_onChanged(m_row.copyWith({}, {}, {}, text));
        }
    };
    m_address = followingTextField(std::move(address));
    m_address->setObjectName(QStringLiteral("e-mail-input"));

    bareColumn(this)->addWidget(formGrid({FormCell{m_type, 12, 12, 4}, FormCell{m_address, 12, 12, 8}}));
}

void EMailInput::setEMail(const EMail& eMail)
{
    // Compared before m_row is overwritten. From "" to "a" the type becomes required and the box
    // is updated; from "a" to "ab" only the text is passed on.
    const bool requirementChanged = eMail.address.isEmpty() != m_row.address.isEmpty();
    const bool typeChanged = eMail.typeReference != m_row.typeReference;
    m_row = eMail;
    if (requirementChanged || typeChanged) {
        applyRequired();
    }
    m_address->setTextValue(m_row.address);
}

void EMailInput::applyRequired()
{
    // Serves both the constructor and later changes, so the callback is written in one place. It
    // must be set each time, because the new params come without it.
    auto params = mailTypeParams(m_types, m_row);
    params.onChanged = [this](const std::optional<MovraComboBoxOption<EMailTypeReference>>& choice) {
        if (m_onChanged) { // a cleared choice is the nil type
            m_onChanged(m_row.copyWith({}, {}, choice ? choice->value : EMailTypeReference(UniqueId::nilUuid())));
        }
    };
    m_type->update(std::move(params));
}

// --- Lists --------------------------------------------------------------------------------

ContactInputListView::ContactInputListView(QWidget* host) : m_host(host)
{
    // The derived lists pass themselves as `host`. That works because QWidget is their first base
    // and is already constructed here.
    bareColumn(host);
    m_progress = new MovraProgressIndicator();
    host->layout()->addWidget(m_progress);
    // Must follow addWidget: Qt aligns only a widget that the layout already contains.
    host->layout()->setAlignment(m_progress, Qt::AlignHCenter);
}

void ContactInputListView::showRows(int count, std::function<QWidget*(QWidget* parent, int index)> build,
                                    const QString& addLabel, std::function<void()> onAdd, const QString& objectName)
{
    // Setting the pointer to null ends isShowingProgress and keeps later calls from deleting the
    // spinner twice.
    if (m_progress) {
        delete m_progress;
        m_progress = nullptr;
    }
    // Only the first call uses `build`, `addLabel` and `onAdd`; later calls pass just the count.
    // The first `build` therefore serves all later rows and must read the current state when it
    // runs, not capture rows beforehand.
    if (!m_list) {
        m_list = new MovraInputHighlightList(count, std::move(build), addLabel, std::move(onAdd));
        m_list->setObjectName(objectName);
        m_host->layout()->addWidget(m_list);
    } else {
        // Rows are rebuilt only when their number changes; a changed row is updated in place.
        m_list->setItemCount(count);
    }
}

QWidget* ContactInputListView::rowItem(QWidget* input, int rowCount, std::function<void()> onDelete,
                                       const QString& deleteTooltip, QWidget* parent)
{
    // A single row gets no delete handler. With two rows both have one; once one row is deleted,
    // the changed count rebuilds the other with rowCount 1, and its handler goes.
    if (rowCount <= 1) {
        onDelete = nullptr;
    }
    return new MovraInputHighlightListItem(std::nullopt, std::move(onDelete), deleteTooltip, input, parent);
}

PhoneInputList::PhoneInputList(const QList<CountryEntity>& countries, const CountryEntity& defaultCountry,
                               std::shared_ptr<const PhoneNumberTypeRepository> repository,
                               QList<PhoneNumber> phoneNumbers,
                               std::function<void(const QList<PhoneNumber>&)> onChanged,
                               PreselectPhoneNumberType preselect, QWidget* parent)
    : QWidget(parent)
    , ContactInputListView(this)
    , m_cubit(new PhoneInputListCubit(countries, defaultCountry, std::move(repository), std::move(phoneNumbers),
                                      preselect, std::move(onChanged), this))
{
    // Subscribed before loading starts, so that no state from initialize() is missed. showState
    // ignores loading states, rebuilds when loading ends or the number of rows changes, and
    // otherwise passes each row to its PhoneInput.
    m_cubit->subscribe(this, [this](const PhoneInputListState& previous, const PhoneInputListState& current) {
        showState(previous, current, &PhoneInputListState::phoneNumbers, m_rows, &PhoneInput::setPhoneNumber);
    });
    m_cubit->start(m_cubit->initialize());
}

PhoneInputList::~PhoneInputList()
{
    // Closed here, while m_rows and the list view that the subscriber uses still exist; members
    // and bases are destroyed only after this body.
    m_cubit->close();
}

void PhoneInputList::rebuild()
{
    // Emptied first, because each build call appends its input. showState pairs m_rows with the
    // state's rows by index, so old entries would shift every later update to the wrong widget.
    m_rows.clear();
    auto build = [this](QWidget* parent, int index) -> QWidget* {
        // Read at call time, since the list keeps this function for later rebuilds.
        const PhoneInputListState& s = m_cubit->state();
        const PhoneNumber row = s.phoneNumbers.value(index);
        auto* input = new PhoneInput(
            s.phoneNumberTypes, row, [this](const PhoneNumber& changed) { m_cubit->updatePhoneNumber(changed); },
            s.countryCallingCodes);
        m_rows << input;
        // The delete handler holds its own copy of the row as it was when built; later in-place
        // updates do not reach that copy.
        return rowItem(
            input, int(s.phoneNumbers.size()), [this, row] { m_cubit->deletePhoneNumber(row); },
            L10n::current().tooltip_delete_phone(), parent);
    };
    showRows(
        int(m_cubit->state().phoneNumbers.size()), build, L10n::current().phone_form_add_phone(),
        [this] { m_cubit->addPhoneNumber(); }, QStringLiteral("phoneList"));
}

EMailInputList::EMailInputList(std::shared_ptr<const EMailTypeRepository> repository, QList<EMail> eMails,
                               std::function<void(const QList<EMail>&)> onChanged, PreselectEmailType preselect,
                               QWidget* parent)
    : QWidget(parent)
    , ContactInputListView(this)
    , m_cubit(new EMailInputListCubit(std::move(repository), std::move(eMails), preselect, std::move(onChanged), this))
{
    // The same order and the same showState rules as in PhoneInputList, with the e-mail rows and
    // EMailInput::setEMail.
    m_cubit->subscribe(this, [this](const EMailInputListState& previous, const EMailInputListState& current) {
        showState(previous, current, &EMailInputListState::eMails, m_rows, &EMailInput::setEMail);
    });
    m_cubit->start(m_cubit->initialize());
}

EMailInputList::~EMailInputList()
{
    // As for the phone list, closed before the members its subscriber uses are gone.
    m_cubit->close();
}

void EMailInputList::rebuild()
{
    // Must be empty before showRows, which may call `build` and fill it again in row order.
    m_rows.clear();
    auto build = [this](QWidget* parent, int index) -> QWidget* {
        const EMailInputListState& s = m_cubit->state();
        const EMail row = s.eMails.value(index);
        auto* input =
            new EMailInput(s.eMailTypes, row, [this](const EMail& changed) { m_cubit->updateEMail(changed); });
        m_rows << input;
        return rowItem(
            input, int(s.eMails.size()), [this, row] { m_cubit->deleteEMail(row); },
            L10n::current().tooltip_delete_mail(), parent);
    };
    // `build` and the add handler take effect on the first call only; after that the row count
    // alone counts.
    showRows(
        int(m_cubit->state().eMails.size()), build, L10n::current().email_form_add_mail_button(),
        [this] { m_cubit->addEMail(); }, QStringLiteral("eMailList"));
}

// --- Form ---------------------------------------------------------------------------------

ContactDataFormParams editContactDataFormParams(const QWidget* within, const CountryEntity& country,
                                                const QList<CountryEntity>& countries, const QList<EMail>& eMails,
                                                const QList<PhoneNumber>& phoneNumbers)
{
    ContactDataFormParams p;
    // The section's parent may not hang below the providers yet: the dialog's view does.
    p.phoneNumberTypes = borrowProvided<PhoneNumberTypeRepository>(within);
    p.eMailTypes = borrowProvided<EMailTypeRepository>(within);
    p.defaultCountry = country;
    p.countries = countries;
    p.eMails = eMails;
    p.phoneNumbers = phoneNumbers;
    return p;
}

ContactDataForm::ContactDataForm(ContactDataFormParams params, QWidget* parent)
    : QWidget(parent)
    , m_params(std::move(params))
    , m_cubit(new ContactDataCubit(m_params.countries, m_params.defaultCountry, m_params.eMails, m_params.phoneNumbers,
                                   this))
    , m_phoneHost(new QWidget)
{
    // Repositories not handed in come from those provided above the form.
    const auto provided = [parent]<class R>(std::shared_ptr<const R> given) -> std::shared_ptr<const R> {
        // A repository set in the params wins. The lookup starts at `parent`, not at this form.
        return given ? given : borrowProvided<R>(parent);
    };
    // Both must be settled before the lists below are made, since each list hands its repository
    // to its cubit on construction.
    m_params.phoneNumberTypes = provided(m_params.phoneNumberTypes);
    m_params.eMailTypes = provided(m_params.eMailTypes);
    auto* layout = bareColumn(this);
    // The phone list gets a host of its own so that a rebuilt list returns to its place. Added
    // straight to the outer layout, it would land below the e-mail list.
    bareColumn(m_phoneHost);
    layout->addWidget(m_phoneHost);
    rebuildPhones();
    m_eMails = new EMailInputList(m_params.eMailTypes, m_cubit->state().eMails, m_params.onEMailsChanged,
                                  m_params.eMailPreselection);
    layout->addWidget(m_eMails);
    m_cubit->subscribe(this, [this](const ContactDataState& previous, const ContactDataState& current) {
        // The e-mail list does not depend on countries, so it is neither compared nor rebuilt
        // here.
        if (previous.defaultCountry != current.defaultCountry || previous.countries != current.countries ||
            previous.phoneNumbers != current.phoneNumbers) {
            rebuildPhones();
        }
    });
}

ContactDataForm::~ContactDataForm()
{
    // Ends the subscription's work before m_params and the list pointers, which rebuildPhones
    // uses, are destroyed.
    m_cubit->close();
}

void ContactDataForm::setCountries(const CountryEntity& defaultCountry, const QList<CountryEntity>& countries)
{
    // Each call emits on its own. If both values differ, the phone list is rebuilt twice, the
    // first time with the new default and the old country list.
    if (!(defaultCountry == m_cubit->state().defaultCountry)) {
        m_cubit->changeDefaultCountry(defaultCountry);
    }
    if (countries != m_cubit->state().countries) {
        m_cubit->changeCountries(countries);
    }
}

void ContactDataForm::rebuildPhones()
{
    // The rows typed so far survive a rebuild for a new country list.
    QList<PhoneNumber> rows = m_cubit->state().phoneNumbers;
    if (m_phones) {
        // The form's cubit knows only the initial rows; typed ones live in the list's cubit. They
        // are copied before the delete, which takes that cubit along.
        rows = m_phones->cubit()->state().phoneNumbers;
        delete m_phones;
    }
    // The new list starts like the first one, with the spinner, and loads the types again before
    // it shows `rows`.
    m_phones = new PhoneInputList(m_cubit->state().countries, m_cubit->state().defaultCountry,
                                  m_params.phoneNumberTypes, rows, m_params.onPhoneNumbersChanged,
                                  m_params.phonePreselection);
    m_phoneHost->layout()->addWidget(m_phones);
}

namespace {

// The controls below `scope` that take focus by Tab, in the order the screen shows them (the
// order they were made is not: a row made anew keeps fields made earlier).
void appendTabStops(QWidget* scope, QList<QWidget*>& stops)
{
    if (scope == nullptr) {
        return;
    }
    stops << tabStopsInScreenOrder(scope);
}

void appendListStops(MovraInputHighlightList* list, QList<QWidget*>& stops)
{
    // The list does not exist until its types have loaded; until then it adds no stops.
    if (list == nullptr) {
        return;
    }
    for (int i = 0; i < list->itemCount(); ++i) {
        QWidget* row = list->rowScope(i);
        auto* item = row ? row->findChild<MovraInputHighlightListItem*>() : nullptr;
        if (item == nullptr) {
            continue;
        }
        // The fields first, the delete button at the row's right end after them.
        appendTabStops(item->content(), stops);
        // Tests the Tab bit alone: Qt::StrongFocus contains it and passes, Qt::ClickFocus does
        // not.
        if (item->deleteButton() && (item->deleteButton()->focusPolicy() & Qt::TabFocus)) {
            stops << item->deleteButton();
        }
    }
    // The add link follows all rows, and is a stop even when there are none.
    if (list->addButton()) {
        stops << list->addButton();
    }
}

} // namespace

QList<QWidget*> ContactDataForm::tabStops() const
{
    // Collected anew on each call and not stored, because rebuilds replace the row widgets. Don't
    // keep the returned pointers across a change of rows.
    QList<QWidget*> stops;
    appendListStops(m_phones ? m_phones->list() : nullptr, stops);
    appendListStops(m_eMails ? m_eMails->list() : nullptr, stops);
    return stops;
}

} // namespace movra
