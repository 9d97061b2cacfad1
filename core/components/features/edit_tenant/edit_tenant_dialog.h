#pragma once

#include "core/components/routes/route_arguments.h"
#include "core/repositories/reference_data/domain/reference_entities.h"
#include "tulm_api/identifiers/identifiers.h"
#include "tulm_api/result/result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

class AddressForm;
class ContactDataForm;
class CountryRepository;
class CustomerNameForm;
class RebuiltSection;
class EditTenantCubit;
class ImageSectionForm;
class MovraAnchorDialog;
class TenantRepository;
struct EditTenantState;

// Opens the image dialog from `context` with an image (as a circle for the practice image) and
// yields what it returns.
using EditTenantImageEditor = std::function<QCoro::Task<std::optional<QByteArray>>(
    QWidget* context, std::optional<QByteArray> image, bool isCircular)>;

// What the page needs; whatever is missing is taken from what is provided above it (the
// default country from the settings, the image dialog straight on the dialog navigator).
struct EditTenantDependencies
{
    std::shared_ptr<TenantRepository> tenants;
    std::shared_ptr<CountryRepository> countries;
    std::optional<CountryEntity> defaultCountry;
    std::function<QCoro::Task<Result<std::optional<QByteArray>>>(QString link)> downloadImage;
    EditTenantImageEditor editImage;
};

// The progress overlay while loading or saving, else the practice's four sections in an anchor
// dialog. Failures are shown by the failure listener around it; a save closes it.
class EditTenantView : public QWidget
{
    Q_OBJECT
public:
    EditTenantView(EditTenantCubit& cubit, EditTenantImageEditor editImage, QWidget* parent = nullptr);

    QWidget* current() const { return m_current; }
    MovraAnchorDialog* anchorDialog() const;
    CustomerNameForm* nameForm() const;
    AddressForm* addressForm() const;
    ContactDataForm* contactDataForm() const;
    ImageSectionForm* imageSection() const;

    // "Save changes": validates every section, then saves.
    void save();

private:
    void rebuild();
    QWidget* buildDialog();
    QWidget* buildAddressForm(QWidget* parent);
    QWidget* buildImageSection(QWidget* parent);
    void follow(const EditTenantState& previous, const EditTenantState& current);

    EditTenantCubit& m_cubit;
    EditTenantImageEditor m_editImage;
    QWidget* m_current = nullptr;
    QPointer<MovraAnchorDialog> m_anchor;
    QPointer<CustomerNameForm> m_nameForm;
    QPointer<RebuiltSection> m_addressSection;
    QPointer<AddressForm> m_address;
    QPointer<ContactDataForm> m_contact;
    QPointer<RebuiltSection> m_imageSection;
    QPointer<ImageSectionForm> m_images;
};

// The dialog page: owns the state holder and starts loading.
class EditTenantPage : public QWidget
{
    Q_OBJECT
public:
    EditTenantPage(TenantId tenantId, EditTenantDependencies dependencies = {}, QWidget* parent = nullptr);
    ~EditTenantPage() override;

    EditTenantCubit* cubit() const { return m_cubit; }
    EditTenantView* view() const { return m_view; }

private:
    EditTenantCubit* m_cubit = nullptr;
    EditTenantView* m_view = nullptr;
};

class EditTenantDialog
{
public:
    using Arguments = routes::EditTenantArguments;
    static constexpr const char* kRouteName = Arguments::kRouteName;

    // Completes when the dialog has closed; it has no result.
    static QCoro::Task<> push(routes::Pusher pusher, Arguments arguments);
    static QWidget* build(QWidget* parent, TenantId tenantId, EditTenantImageEditor editImage = {});
};

} // namespace movra
