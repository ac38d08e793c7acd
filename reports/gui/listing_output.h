#pragma once
// Sends the recorded pages of a listing to a printer.

#include "reports/listing_printer.h"

class QPrinter;

// True when at least one printer is installed; otherwise tells the user so (with the error
// tone) and answers false, and the caller starts nothing.
bool PrinterAvailable();

// Prints the pages of `options` that the document has, each `copies` times in order, with the
// document's page size and orientation. False with a message in `error` when no page of the
// range exists or the printer fails.
bool PrintDocument(const PrintedDocument &document, QPrinter &printer, const PrintOptions &options,
                   QString *error);
