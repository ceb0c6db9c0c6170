#pragma once

#include "SettingsStore.h"

class QPrinter;

// The printer of the print dialog and its page settings as the settings
// file keeps them (section PrintInfo): the printer's name, a paper code (9
// A4, 11 A5, 13 B5), width and length in tenths of a millimetre,
// orientation 1 portrait / 2 landscape, the paper source and the resolution.
namespace paydesk {

inline constexpr int kPaperA4 = 9;
inline constexpr int kPaperA5 = 11;
inline constexpr int kPaperB5 = 13;
inline constexpr int kPortrait = 1;
inline constexpr int kLandscape = 2;

// Makes the saved printer current with its page settings. A printer that
// is gone, or a value that does not fit its 16-bit field, gives the
// default printer on A4 portrait instead; printing goes on either way.
// Returns whether the saved settings were taken.
bool restorePrinter(QPrinter& printer, const PrintInfo& saved);

// The printer's current settings in the saved form.
PrintInfo capturePrinter(const QPrinter& printer);

// Paper by its code (A4 for an unknown one) and orientation.
void selectPaper(QPrinter& printer, int paperCode, int orientation);

// The paper code of the printer's current paper; 0 for another size.
int paperCodeOf(const QPrinter& printer);

// Paper source codes as kept (1 upper .. 11 large capacity, 14 cassette, 15
// form source) and Qt's paper sources; -1 for a code with no counterpart.
int qtPaperSourceOf(int savedSource);
int savedSourceOf(int qtPaperSource);

} // namespace paydesk
