/*
 * Derives the labels, counts and sort keys of lab profiles and their parameters, and defines when
 * two of them are equal. Nothing derived is stored: the profile's sort key is built from two
 * counts that scan the parameter list at each call, so it follows later changes to the list.
 * Equality is written out by hand for parameters and profiles, and the defaulted comparison of
 * LabProfileGroup applies the same rules through its lists.
 */
#include "core/repositories/lab_profile/domain/lab_profile.h"

#include <QLocale>

#include <algorithm>
#include <ostream>

namespace movra {

namespace {
QString keyText(const std::optional<qint64>& key)
{
    return key ? QString::number(*key) : QStringLiteral("null");
}
} // namespace

QString LabProfileParameter::name() const
{
    return labParameterId ? labParameterId->translation() : deviceSpecificName;
}

QString LabProfileParameter::groupAndParameterSortKey() const
{
    return keyText(parameterGroupSortKey) + QLatin1Char('_') + keyText(sortKey);
}

QString LabProfileParameter::toString() const
{
    // name() falls back to the device's own name, so a parameter without references can still be
    // told apart: "null GLU null" for a device name of GLU.
    const QString parameter = labParameterId ? labParameterId->translation() : QStringLiteral("null");
    const QString group = parameterGroupId ? parameterGroupId->translation() : QStringLiteral("null");
    return parameter + QLatin1Char(' ') + name() + QLatin1Char(' ') + group;
}

bool LabProfileParameter::operator==(const LabProfileParameter& other) const
{
    // A field added to the struct takes part in equality only once it is listed here. The factor
    // is compared exactly, without a tolerance.
    return deviceTypeId == other.deviceTypeId && labParameterId == other.labParameterId &&
           shortName == other.shortName && deviceSpecificName == other.deviceSpecificName && siUnit == other.siUnit &&
           conventionalUnit == other.conventionalUnit && factorSiToConventional == other.factorSiToConventional &&
           parameterGroupId == other.parameterGroupId && parameterGroupSortKey == other.parameterGroupSortKey &&
           sortKey == other.sortKey;
}

std::ostream& operator<<(std::ostream& out, const LabProfileParameter& parameter)
{
    return out << parameter.groupAndParameterSortKey().toStdString() << ' '
               << parameter.deviceSpecificName.toStdString();
}

QString LabProfile::label() const
{
    if (labProfileReferenceId)
        return labProfileReferenceId->translation();
    if (profileName)
        return *profileName;
    return deviceName;
}

int LabProfile::kivoProfileParametersCount() const
{
    return int(std::count_if(parameters.cbegin(), parameters.cend(),
                             [](const LabProfileParameter& parameter) { return parameter.includedInKivoProfile; }));
}

int LabProfile::additionalParametersCount() const
{
    // A parameter is either in the standard profile or additional, so the two counts add up to the
    // size of the list.
    return int(parameters.size()) - kivoProfileParametersCount();
}

double LabProfile::sortKey() const
{
    const QString text = QString::number(kivoProfileParametersCount()) + QLatin1Char('.') +
                         QString::number(additionalParametersCount());
    bool ok = false;
    // The C locale reads the point as the decimal separator whatever locale the user has set. A
    // profile without parameters gives "0.0" and so 0, not -1.
    const double key = QLocale::c().toDouble(text, &ok);
    return ok ? key : -1;
}

bool LabProfile::operator==(const LabProfile& other) const
{
    // Two profiles of five parameters each can be equal although the parameters differ, so code
    // that must notice changed parameters has to compare the lists itself.
    return labProfileReferenceId == other.labProfileReferenceId &&
           kivoProfileReferenceId == other.kivoProfileReferenceId && profileName == other.profileName &&
           deviceSpecificIdentifier == other.deviceSpecificIdentifier && boxName == other.boxName &&
           deviceName == other.deviceName && parameters.size() == other.parameters.size() &&
           boxSerialNumber == other.boxSerialNumber && deviceTypeId == other.deviceTypeId;
}

LabProfileGroup LabProfileGroup::copyWith(std::optional<KivoProfileReferenceId> kivoProfileId,
                                          std::optional<QList<LabProfileParameter>> labParameters,
                                          std::optional<QList<LabProfile>> deviceSpecificLabProfiles,
                                          std::optional<LabProfileGroupType> groupType) const
{
    LabProfileGroup copy = *this;
    // An omitted argument keeps the current value, while an empty list is a value and replaces the
    // old list.
    if (kivoProfileId)
        copy.kivoProfileId = *kivoProfileId;
    if (labParameters)
        copy.labParameters = *labParameters;
    if (deviceSpecificLabProfiles)
        copy.deviceSpecificLabProfiles = *deviceSpecificLabProfiles;
    if (groupType)
        copy.groupType = *groupType;
    return copy;
}

} // namespace movra
