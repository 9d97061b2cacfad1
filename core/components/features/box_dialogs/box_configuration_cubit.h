#pragma once

#include "core/components/form_sections/movra_section_cubit.h"
#include "core/repositories/box/domain/box_repository.h"
#include "tulm_api/failures/failure.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace movra {

// The serial number the backend does not accept (unknown, or already in use).
class SerialNumberInvalidFailure final : public Failure
{
public:
    static constexpr qint64 kCode = 2500;
    SerialNumberInvalidFailure();
};

// The box answers to its serial number but is not online.
class BoxOfflineFailure final : public Failure
{
public:
    static constexpr qint64 kCode = 2501;
    BoxOfflineFailure();
};

// A box's name and serial number: typed for a new box, or the name of an existing one.
struct BoxConfigurationState : MovraSectionState
{
    QString name;
    BoxSerialNumber serialNumber{QString()};

    bool operator==(const BoxConfigurationState& other) const = default;
};

// Holds the configuration step. For a new box, validate() checks the form, then asks the
// backend whether the serial number is valid and, only then, whether the box is online.
class BoxConfigurationCubit : public MovraSectionCubit<BoxConfigurationState>
{
public:
    BoxConfigurationCubit(std::shared_ptr<BoxRepository> boxes, FormKey formKey,
                          std::optional<Box> editBox = std::nullopt, QObject* parent = nullptr);

    static BoxConfigurationState initialStateFor(FormKey formKey, const std::optional<Box>& editBox);

    const BoxConfigurationState& initialState() const { return m_initial; }

    void updateName(const QString& name);
    void updateSerialNumber(const BoxSerialNumber& serialNumber);
    void emitIsComplete(bool isComplete) override;

    // Form, serial number, online state; never fails. Both checks send the number as typed.
    QCoro::Task<bool> validate() override;

private:
    bool hasDataChangedFor(const QString& name, const BoxSerialNumber& serialNumber) const;
    void emitFailure(FailurePtr failure);

    std::shared_ptr<BoxRepository> m_boxes;
    BoxConfigurationState m_initial;
};

} // namespace movra
