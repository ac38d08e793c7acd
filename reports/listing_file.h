#pragma once
// A listing written to a file: a PDF of its pages, or a text or HTML file of its lines.

#include <QString>

#include <functional>

class TListingPrinter;

enum class ListingFormat { Pdf, Text, Html };

// The format a name asks for ("pdf", "html", "text"); false when it names none.
bool ParseListingFormat(const QString &name, ListingFormat *format);

// Draws the listing with `draw` into `path`. False with a message for the user in `error` when
// the file cannot be created or written completely; a listing is never called written then.
bool WriteListing(TListingPrinter &printer, ListingFormat format, const QString &path,
                  const std::function<void(TListingPrinter &)> &draw, QString *error);
