/*
 * Builds lab profiles from hand-made parameter lists, from wire messages and from a lab order,
 * then checks what is derived from them: the two parameter counts, the sort key, the label and
 * equality. The mapping tests fill one message, map it, change a field and map it again, so each
 * step depends on the fields left by the steps before it. Much of the checking is about absence:
 * an unset wrapper, a wrapper holding empty text and a filled one can lead to different results.
 */
#include "core/repositories/lab_data/domain/lab_order.h"
#include "core/repositories/lab_profile/data/lab_profile_mappers.h"
#include "kivo_localization/l10n.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

// A wrapper that has been set counts as present even when its text is empty, which a plain string
// field could not express.
google::protobuf::StringValue wrap(const char* value)
{
    google::protobuf::StringValue wrapped;
    wrapped.set_value(value);
    return wrapped;
}

// The standard parameters come first: withCounts(2, 3) gives names "0" to "4", with the flag set
// on "0" and "1".
LabProfile withCounts(int standard, int additional)
{
    LabProfile profile;
    for (int i = 0; i < standard + additional; ++i) {
        LabProfileParameter parameter;
        parameter.deviceSpecificName = QString::number(i);
        parameter.includedInKivoProfile = i < standard;
        profile.parameters.push_back(parameter);
    }
    return profile;
}

// The key is the two counts joined by a point and read as a number: 12 and 3 give 12.3, while 2
// and 10 give "2.10", which is 2.1. It orders profiles but does not identify a pair of counts,
// since 2 and 1 would give 2.1 too.
TEST(LabProfile, SortKeyFromTheTwoCounts)
{
    struct Case
    {
        int standard;
        int additional;
        double sortKey;
    };
    for (const Case& c : {Case{12, 3, 12.3}, Case{2, 10, 2.1}, Case{2, 3, 2.3}, Case{0, 0, 0.0}, Case{0, 7, 0.7}}) {
        const LabProfile profile = withCounts(c.standard, c.additional);
        EXPECT_EQ(profile.kivoProfileParametersCount(), c.standard);
        EXPECT_EQ(profile.additionalParametersCount(), c.additional);
        EXPECT_DOUBLE_EQ(profile.sortKey(), c.sortKey) << c.standard << "." << c.additional;
    }
    // The text form makes ten additional parameters sort below three.
    EXPECT_LT(withCounts(2, 10).sortKey(), withCounts(2, 3).sortKey());
}

TEST(LabProfile, LabelFallsBackFromReferenceToNameToDevice)
{
    // Texts are loaded first because the last step compares the label with a reference's
    // translation.
    L10n::load(u"en");
    LabProfile_BoxServiceDto message;
    *message.mutable_id() = wrap(""); // present but empty: no reference
    *message.mutable_profile_name() = wrap("Organprofil");
    message.set_readable_lab_device_name("Chemie");
    LabProfile profile = LabProfileMapper::toEntity(message);
    EXPECT_FALSE(profile.labProfileReferenceId);
    EXPECT_EQ(profile.label(), "Organprofil");

    // Clearing removes the wrapper itself, so the name is absent rather than empty. The id is
    // still empty as well, which leaves the device name as the label.
    message.clear_profile_name();
    profile = LabProfileMapper::toEntity(message);
    EXPECT_FALSE(profile.profileName);
    EXPECT_EQ(profile.label(), "Chemie");

    *message.mutable_profile_name() = wrap(""); // present and empty still counts as a name
    // An absent name would not equal an empty string, so this one comparison proves that the name
    // is both present and empty.
    EXPECT_EQ(LabProfileMapper::toEntity(message).profileName, QString());

    *message.mutable_id() = wrap("a1b2");
    profile = LabProfileMapper::toEntity(message);
    // Must stop the test on failure, because the next line dereferences the reference.
    ASSERT_TRUE(profile.labProfileReferenceId);
    EXPECT_EQ(profile.label(), profile.labProfileReferenceId->translation());
}

// Parameters arrive by two paths with different rules for missing texts: those directly in the
// group get an empty short name, those inside a device profile keep it absent.
TEST(LabProfile, GroupMappingWithStandardParameters)
{
    LabProfileGroup_BoxServiceDto message;
    message.set_group_type(static_cast<::LabProfileGroupType>(7)); // unknown reads as the standard kind
    auto* parameter = message.add_lab_parameters();
    parameter->set_id("p-1");
    parameter->set_group_id("g-1");
    parameter->set_group_sort_key(3);
    parameter->set_sort_key(12);
    parameter->set_factor_si_to_conventional(88.4);
    auto* profile = message.add_device_specific_lab_profiles();
    auto* deviceParameter = profile->add_parameter_list();
    deviceParameter->set_device_type_specific_identifier("GLU");
    deviceParameter->mutable_sort_key()->set_value(5);
    deviceParameter->set_included_in_kivo_profile(true);

    const LabProfileGroup group = LabProfileGroupMapper::toEntity(message);
    EXPECT_EQ(group.groupType, LabProfileGroupType::kivo);
    EXPECT_EQ(group.kivoProfileId.value(), QString()); // built even from an absent wrapper
    ASSERT_EQ(group.labParameters.size(), 1);
    const LabProfileParameter& standard = group.labParameters[0];
    // The message sets no device type, and the mapper fills in the nil UUID.
    EXPECT_EQ(standard.deviceTypeId.value(), UniqueId::nilUuid());
    EXPECT_EQ(standard.shortName, QString()); // never absent here
    // Group key 3 and own key 12 are joined as text, not added or compared as numbers.
    EXPECT_EQ(standard.groupAndParameterSortKey(), "3_12");
    EXPECT_FALSE(standard.includedInKivoProfile);
    EXPECT_DOUBLE_EQ(standard.factorSiToConventional, 88.4);

    const LabProfileParameter& onDevice = group.deviceSpecificLabProfiles[0].parameters[0];
    EXPECT_FALSE(onDevice.labParameterId);
    EXPECT_FALSE(onDevice.shortName);
    // With no short name to show, the name falls back to the device's own identifier.
    EXPECT_EQ(onDevice.name(), "GLU");
    // The device parameter has no group key, and the text says "null" in its place instead of
    // dropping that half.
    EXPECT_EQ(onDevice.groupAndParameterSortKey(), "null_5");
    EXPECT_EQ(onDevice.siUnit, QString());
    EXPECT_TRUE(onDevice.includedInKivoProfile);

    message.set_group_type(SINGLE);
    EXPECT_EQ(LabProfileGroupMapper::toEntity(message).groupType, LabProfileGroupType::single);
}

// Parameters compare by content apart from the flag, whereas profiles look at how many parameters
// they hold. One "ALT" without a unit therefore equals one with "U/l", but one parameter does not
// equal two.
TEST(LabProfile, EqualityIgnoresTheKivoFlagAndCountsParameters)
{
    LabProfileParameter a;
    a.deviceSpecificName = QStringLiteral("ALT");
    LabProfileParameter b = a;
    b.includedInKivoProfile = true;
    EXPECT_EQ(a, b);
    LabProfileParameter c = a;
    c.siUnit = QStringLiteral("U/l");
    EXPECT_NE(a, c);

    LabProfile first;
    first.parameters = {a};
    LabProfile second;
    second.parameters = {c};
    EXPECT_EQ(first, second);
    second.parameters.push_back(c);
    EXPECT_NE(first, second);
}

// Three report lines give the counts 3 and 0, hence the key 3.0. The order's profile id does not
// become a reference, so the label comes from the report's name.
TEST(LabProfile, FromLabOrderCountsEveryLineAsStandard)
{
    LabOrder order;
    order.boxSerialNumber = BoxSerialNumber(QStringLiteral("QB-1"));
    order.boxConfiguredName = QStringLiteral("Labor");
    order.labDeviceConfiguredName = QStringLiteral("Chemie");
    order.labDeviceTypeId = DeviceTypeId(QStringLiteral("dt-1"));
    order.labDeviceTypeSpecificLabProfileIdentifier = QStringLiteral("ORG-S");
    order.labReport.name = QStringLiteral("Organprofil");
    order.labReport.kivoProfileId = KivoProfileReferenceId(QStringLiteral("k-1"));
    for (const char* name : {"ALT", "CREA", "GLU"}) {
        LabReportLine line;
        line.labDeviceTypeSpecificLabParameterIdentifier = QString::fromLatin1(name);
        line.unit = QStringLiteral("mg/dl");
        // Equal keys for the three lines mean that finding "CREA" at index 1 later shows the lines
        // kept their order.
        line.sortKey = 1;
        order.labReport.labReportLines.push_back(line);
    }
    const LabProfile profile = LabProfile::fromLabOrder(order);
    EXPECT_EQ(profile.kivoProfileParametersCount(), 3);
    EXPECT_EQ(profile.additionalParametersCount(), 0);
    EXPECT_DOUBLE_EQ(profile.sortKey(), 3.0);
    EXPECT_FALSE(profile.labProfileReferenceId);
    EXPECT_EQ(profile.label(), "Organprofil");
    EXPECT_EQ(profile.deviceSpecificIdentifier, "ORG-S");
    ASSERT_EQ(profile.parameters.size(), 3);
    EXPECT_EQ(profile.parameters[1].deviceSpecificName, "CREA");
    EXPECT_EQ(profile.parameters[1].siUnit, "mg/dl");
    // A report line has a single unit, which fills both unit fields; the conversion factor stays
    // 0.0.
    EXPECT_EQ(profile.parameters[1].conventionalUnit, "mg/dl");
    EXPECT_EQ(profile.parameters[1].deviceTypeId.value(), "dt-1");
    EXPECT_EQ(profile.parameters[1].factorSiToConventional, 0.0);
}

} // namespace
} // namespace movra
