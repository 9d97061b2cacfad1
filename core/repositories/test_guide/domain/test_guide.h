#pragma once

#include "core/repositories/reference_lab/domain/reference_lab_entities.h"
#include "tulm_api/identifiers/identifiers.h"

#include <QList>
#include <QString>

namespace movra {

enum class TestGuideType { eTest, seriesTest };

// One test of the reference laboratories' catalogue. Every text is empty when the backend sent
// none. Immutable; equal over all 28 fields.
struct TestGuide
{
    TestGuideId id;
    QString languageCode;
    QString countryCode;
    QString regionalCode;
    QString name;
    QString clientFacingDescription;
    QString preferredSpecimenRequirement;
    QString acceptableSpecimenRequirement;
    QString methodology;
    QString methodologyAbbreviation;
    QString specimenStability;
    QString transportTemperature;
    QString interferences;
    QString rejectCriteria;
    QString turnAroundTime;
    QString sampleCollectionMethod;
    QString clinicalSignificance;
    QString species;
    QList<QString> speciesIds;
    QString storage;
    Price price; // always in euro
    QString additionalInformation;
    QString specimenTubeType;
    QString synonym;
    QString laboratoryArea;
    QString components;
    QList<QString> seriesAddOnTestCode;
    TestGuideType testGuideType = TestGuideType::eTest;

    bool operator==(const TestGuide&) const = default;
};

// One page of test-guide identifiers; `page` counts from 1.
struct TestGuidePage
{
    QList<TestGuideId> ids;
    int page = 1;
    int pageSize = 0;

    bool operator==(const TestGuidePage&) const = default;
};

} // namespace movra
