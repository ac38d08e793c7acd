/*
 * Holds the one UiServices that Ui() returns. It is a silent default until InstallUiServices puts
 * another in place, and it comes back whenever null is installed.
 */
#include "app/base/ui_services.h"

// Answers without asking by returning the lowest button bit set, from 1 up to AskIgnore. For
// example, buttons 6 gives 2, and AskNone comes back when no bit in that range is set.
int SilentUiServices::ask(const QString &, int buttons, MessageKind, const QString &) {
  for (int bit = 1; bit <= AskIgnore; bit <<= 1)
    if (buttons & bit)
      return bit;
  return AskNone;
}

namespace {

SilentUiServices silentServices;
UiServices *currentServices = &silentServices;

}  // namespace

UiServices &Ui() {
  return *currentServices;
}

UiServices *InstallUiServices(UiServices *services) {
  UiServices *previous = currentServices;
  currentServices = services ? services : &silentServices;
  return previous;
}
