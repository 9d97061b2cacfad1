#pragma once

#include "core/components/forms/contact_data/contact_data_cubit.h"
#include "core/components/forms/contact_data/email_input_list_cubit.h"
#include "core/components/forms/contact_data/phone_input_list_cubit.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace movra {

class MovraInputHighlightList;
class MovraProgressIndicator;
class MovraTextFormField;
template<class T>
class MovraSimpleComboBox;

// One phone row: type, calling code and number. Type and calling code are required only while
// the number is not empty.
class PhoneInput : public QWidget
{
    Q_OBJECT
public:
    PhoneInput(QList<PhoneNumberTypeReference> types, PhoneNumber phoneNumber,
               std::function<void(const PhoneNumber&)> onChanged, QStringList callingCodes, QWidget* parent = nullptr);

    // The row as the list now holds it; the inputs keep focus and caret.
    void setPhoneNumber(const PhoneNumber& phoneNumber);
    const PhoneNumber& phoneNumber() const { return m_row; }

    MovraSimpleComboBox<PhoneNumberTypeReference>* typeField() const { return m_type; }
    MovraSimpleComboBox<QString>* callingCodeField() const { return m_callingCode; }
    MovraTextFormField* numberField() const { return m_number; }

private:
    void applyRequired();

    QList<PhoneNumberTypeReference> m_types;
    QStringList m_callingCodes;
    PhoneNumber m_row;
    std::function<void(const PhoneNumber&)> m_onChanged;
    MovraSimpleComboBox<PhoneNumberTypeReference>* m_type;
    MovraSimpleComboBox<QString>* m_callingCode;
    MovraTextFormField* m_number;
};

// One e-mail row: type and address. The type is required only while the address is not empty;
// clearing it sets the nil type.
class EMailInput : public QWidget
{
    Q_OBJECT
public:
    EMailInput(QList<EMailTypeReference> types, EMail eMail, std::function<void(const EMail&)> onChanged,
               QWidget* parent = nullptr);

    void setEMail(const EMail& eMail);
    const EMail& eMail() const { return m_row; }

    MovraSimpleComboBox<EMailTypeReference>* typeField() const { return m_type; }
    MovraTextFormField* addressField() const { return m_address; }

private:
    void applyRequired();

    QList<EMailTypeReference> m_types;
    EMail m_row;
    std::function<void(const EMail&)> m_onChanged;
    MovraSimpleComboBox<EMailTypeReference>* m_type;
    MovraTextFormField* m_address;
};

// What the phone and the e-mail list share: a spinner while the types load, then the rows in a
// highlight list with an add link. The rows are built anew when their number changes; a
// changed row is shown in place, so that its inputs keep focus and caret.
class ContactInputListView
{
public:
    MovraInputHighlightList* list() const { return m_list; }
    bool isShowingProgress() const { return m_progress != nullptr; }

protected:
    // Lays out `host` with the spinner.
    explicit ContactInputListView(QWidget* host);
    virtual ~ContactInputListView() = default;

    template<class State, class Row, class Input>
    void showState(const State& previous, const State& current, QList<Row> State::*rows, const QList<Input*>& inputs,
                   void (Input::*show)(const Row&))
    {
        if (current.isLoading) {
            return;
        }
        if (previous.isLoading || !m_list || (previous.*rows).size() != (current.*rows).size()) {
            rebuild();
            return;
        }
        for (qsizetype i = 0; i < (current.*rows).size() && i < inputs.size(); ++i) {
            (inputs[i]->*show)((current.*rows)[i]);
        }
    }
    virtual void rebuild() = 0;

    // The spinner goes; the list is made on the first call and given the new count later.
    // `build(parent, index)` makes the row at `index`.
    void showRows(int count, std::function<QWidget*(QWidget* parent, int index)> build, const QString& addLabel,
                  std::function<void()> onAdd, const QString& objectName);
    // One row around its inputs; it can be deleted while the list has more than one row.
    static QWidget* rowItem(QWidget* input, int rowCount, std::function<void()> onDelete, const QString& deleteTooltip,
                            QWidget* parent);

private:
    QWidget* m_host;
    MovraProgressIndicator* m_progress = nullptr;
    MovraInputHighlightList* m_list = nullptr;
};

// The phone rows with their add link; a spinner while the types load.
class PhoneInputList : public QWidget, public ContactInputListView
{
    Q_OBJECT
public:
    PhoneInputList(const QList<CountryEntity>& countries, const CountryEntity& defaultCountry,
                   std::shared_ptr<const PhoneNumberTypeRepository> repository, QList<PhoneNumber> phoneNumbers,
                   std::function<void(const QList<PhoneNumber>&)> onChanged, PreselectPhoneNumberType preselect,
                   QWidget* parent = nullptr);
    ~PhoneInputList() override;

    PhoneInputListCubit* cubit() const { return m_cubit; }
    QList<PhoneInput*> rows() const { return m_rows; }

private:
    void rebuild() override;

    PhoneInputListCubit* m_cubit;
    QList<PhoneInput*> m_rows;
};

// The e-mail rows with their add link; a spinner while the types load.
class EMailInputList : public QWidget, public ContactInputListView
{
    Q_OBJECT
public:
    EMailInputList(std::shared_ptr<const EMailTypeRepository> repository, QList<EMail> eMails,
                   std::function<void(const QList<EMail>&)> onChanged, PreselectEmailType preselect,
                   QWidget* parent = nullptr);
    ~EMailInputList() override;

    EMailInputListCubit* cubit() const { return m_cubit; }
    QList<EMailInput*> rows() const { return m_rows; }

private:
    void rebuild() override;

    EMailInputListCubit* m_cubit;
    QList<EMailInput*> m_rows;
};

struct ContactDataFormParams
{
    CountryEntity defaultCountry;
    QList<CountryEntity> countries;
    QList<EMail> eMails;
    QList<PhoneNumber> phoneNumbers;
    std::function<void(const QList<PhoneNumber>&)> onPhoneNumbersChanged;
    std::function<void(const QList<EMail>&)> onEMailsChanged;
    PreselectPhoneNumberType phonePreselection = PreselectPhoneNumberType::privateMobile;
    PreselectEmailType eMailPreselection = PreselectEmailType::privateType;
    std::shared_ptr<const PhoneNumberTypeRepository> phoneNumberTypes;
    std::shared_ptr<const EMailTypeRepository> eMailTypes;
};

// The contact section of an edit dialog: the phone-number and e-mail types provided above
// `within`, `countries` with `country` as the default, and the current entries. The presets and
// the change callbacks are left to the dialog.
ContactDataFormParams editContactDataFormParams(const QWidget* within, const CountryEntity& country,
                                                const QList<CountryEntity>& countries, const QList<EMail>& eMails,
                                                const QList<PhoneNumber>& phoneNumbers);

// The phone numbers above the e-mail addresses of a customer or the practice. The lists keep
// their own rows; after every change the whole list goes to the dialog.
class ContactDataForm : public QWidget
{
    Q_OBJECT
public:
    explicit ContactDataForm(ContactDataFormParams params, QWidget* parent = nullptr);
    ~ContactDataForm() override;

    // A new default country (by value) or country list (another list) from the dialog; new
    // initial rows are not taken up.
    void setCountries(const CountryEntity& defaultCountry, const QList<CountryEntity>& countries);

    ContactDataCubit* contactFormCubit() const { return m_cubit; }
    PhoneInputList* phoneList() const { return m_phones; }
    EMailInputList* eMailList() const { return m_eMails; }

    // The controls that Tab visits, in the order the form shows them: each phone row's fields
    // and its delete button, the phone add link, then the same for the e-mail rows. Tab itself
    // is the application's screen-order walk (core/design/focus/screen_order.h).
    QList<QWidget*> tabStops() const;

private:
    void rebuildPhones();

    ContactDataFormParams m_params;
    ContactDataCubit* m_cubit;
    QWidget* m_phoneHost;
    PhoneInputList* m_phones = nullptr;
    EMailInputList* m_eMails = nullptr;
};

} // namespace movra
