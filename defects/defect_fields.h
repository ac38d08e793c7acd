#pragma once
// The defect editor's controls and the record fields they edit: one row per control,
// with the right (security/user_rights.h) that lets a user change it. The window, the
// required-field check, the command-line tool and the save all read this one table.

#include <QString>

#include <vector>

// The four records of a defect, in the order they are compared, posted and shown.
inline constexpr const char *DefectTables[] = {"Defect", "Origin", "Workarnd", "Correct"};

struct DefectControlField {
  const char *control;  // the control's name in the editor, "Summary"
  const char *table;    // one of DefectTables
  const char *field;    // "Summary", "EXE Date"...
  int right;            // the right that lets the user change it
};

// Every control that edits a record field, page by page. The Correction and
// Verification pages both edit Correct's file information (PEXE... and TEXE...).
const std::vector<DefectControlField> &DefectControlFields();

// The row of a control; null when no control has that name.
const DefectControlField *FindDefectControl(const QString &control);
// The first control that edits the field (table and field matched without regard to
// letter case); null when the editor shows no control for it.
const DefectControlField *FindDefectControlOfField(const QString &table, const QString &field);
