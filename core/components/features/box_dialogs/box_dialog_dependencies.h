#pragma once

#include "core/repositories/box/domain/box_repository.h"
#include "core/repositories/reference_data/domain/reference_data_repositories.h"

#include <memory>

class QWidget;

namespace movra {

// The repositories of the box dialogs. Those not given are taken from what is provided above
// the dialog (the root provides them for the whole run).
struct BoxDialogDependencies
{
    std::shared_ptr<BoxRepository> boxes;
    std::shared_ptr<CountryRepository> countries;
    std::shared_ptr<BoxLanguageRepository> boxLanguages;
    std::shared_ptr<BoxTimezoneRepository> boxTimezones;

    BoxDialogDependencies completedFrom(const QWidget* context) const;
    bool isComplete() const { return boxes && countries && boxLanguages && boxTimezones; }
};

} // namespace movra
