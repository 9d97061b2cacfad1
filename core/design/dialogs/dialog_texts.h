#pragma once

#include <QString>

namespace movra::dialog_texts {

// The few fixed texts of the dialog frames, in the current language (English before any
// catalogue is loaded, so tools and tests without a language still read sensibly).
QString close();             // "Close"
QString cancel();            // "Cancel" (tooltip of a headline's close button)
QString back();              // "Back"
QString showSteps();         // "Show steps"
QString advancedFunctions(); // "Advanced functions"
QString searchLabel();       // "Enter search term"
QString error();             // "Error"
QString dataLossTitle();
QString dataLossText();
QString dataLossCancelEditing();
QString dataLossContinueEditing();

} // namespace movra::dialog_texts

namespace movra::dialog_texts {
QString stepperBack(); // "Back" of a stepper step without its own back label
} // namespace movra::dialog_texts
