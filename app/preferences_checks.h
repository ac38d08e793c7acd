#pragma once
// The checks the preferences window makes on OK, before anything is stored, on the texts
// of its boxes (a spin box may have been emptied).

#include <QString>

struct PreferencesEntries {
  QString databasePath;
  QString messageInterval;    // seconds
  QString receiveInterval;    // minutes
  QString refreshInterval;    // seconds
  QString minimumDefectNumber;
  QString ftpPort;
  QString proxyPort;
  QString postingInterval;    // minutes
  bool useHostedScript = false;
  QString hostedUserID;
};

// The warning of the last check that fails, in the window's order; empty when every check
// passes. After the window's own checks come the ranges it has no message for: an FTP
// port from 1 to 65535, a minimum defect number that fits a 32-bit integer. The proxy
// port is kept in a box nobody sees, so only its blank check stands.
QString ValidatePreferences(const PreferencesEntries &entries);

// A spin box's text as its number: kept within the bounds; a text that is no number is
// the lower bound.
int SpinBoxValue(const QString &text, int minimum, int maximum);
