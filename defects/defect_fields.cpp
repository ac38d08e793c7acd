/*
 * Holds the editor's control table as one list built on first use, and finds rows in it by control
 * name or by table and field. Both lookups walk the list from front to back and return a pointer
 * into it. So the first row that matches wins, and the pointer stays valid for the rest of the
 * run.
 */
#include "defects/defect_fields.h"

#include "base/call_trace.h"
#include "security/user_rights.h"

// The static list is built once, on the first call, and every call returns the same vector. Its
// order is the editor's page order, and FindDefectControlOfField depends on that order.
const std::vector<DefectControlField> &DefectControlFields() {
  // A field is known only by table and field together, since the same field name recurs across
  // records. "EXE Date" is edited for Defect, for Origin and twice for Correct.
  static const std::vector<DefectControlField> fields{
      // Information
      {"EXEDate", "Defect", "EXE Date", Right::DefectFileInformation},
      {"EXETime", "Defect", "EXE Time", Right::DefectFileInformation},
      {"EXESize", "Defect", "EXE Size", Right::DefectFileInformation},
      {"Summary", "Defect", "Summary", Right::DefectSummary},
      {"Status", "Defect", "Status", Right::DefectStatus},
      {"Nature", "Defect", "Nature", Right::DefectNature},
      {"Severity", "Defect", "Severity", Right::DefectSeverity},
      {"ErrorNum", "Defect", "Error", Right::DefectError},
      {"Priority", "Defect", "Priority", Right::DefectPriority},
      {"AssignedTo", "Defect", "AssignedTo", Right::DefectAssignedTo},
      {"AssignedDate", "Defect", "AssignedDate", Right::DefectAssignedDate},
      // Origin
      {"DetectRel", "Origin", "Original Release", Right::OriginRelease},
      {"ReptDate", "Origin", "Report Date", Right::OriginDateReported},
      {"OTechnician", "Origin", "Technician", Right::OriginTechnician},
      {"OEXEDate", "Origin", "EXE Date", Right::OriginFileInformation},
      {"OEXETime", "Origin", "EXE Time", Right::OriginFileInformation},
      {"OEXESize", "Origin", "EXE Size", Right::OriginFileInformation},
      {"ONotes", "Origin", "Notes", Right::OriginNotes},
      // Environment
      {"Hardware", "Origin", "Hardware", Right::EnvironmentHardwareType},
      {"OperSys", "Origin", "Operating System", Right::EnvironmentOperatingSystem},
      {"NetAttached", "Origin", "Network", Right::EnvironmentNetworkAttached},
      {"NetType", "Origin", "Network Type", Right::EnvironmentNetworkType},
      {"ENotes", "Origin", "Environment Notes", Right::EnvironmentNotes},
      // Workaround
      {"WTechnician", "Workarnd", "Technician", Right::WorkaroundTechnician},
      {"WNotes", "Workarnd", "Notes", Right::WorkaroundNotes},
      // Correction
      {"Programmer", "Correct", "Programmer", Right::CorrectionProgrammer},
      {"CompleteDate", "Defect", "EstCompDate", Right::CorrectionEstimatedFixDate},
      {"ActCompleteDate", "Defect", "ActCompDate", Right::CorrectionActualFixDate},
      {"EstProgHrs", "Correct", "EstProgHrs", Right::CorrectionEstimatedHours},
      {"ActProgHrs", "Correct", "ActProgHrs", Right::CorrectionActualHours},
      {"PEXEDate", "Correct", "EXE Date", Right::CorrectionFileInformation},
      {"PEXETime", "Correct", "EXE Time", Right::CorrectionFileInformation},
      {"PEXESize", "Correct", "EXE Size", Right::CorrectionFileInformation},
      {"PNotes", "Correct", "Programmer Notes", Right::CorrectionNotes},
      // Verification
      {"Tester", "Correct", "Tester", Right::VerificationTester},
      {"TestDate", "Correct", "Testing Date", Right::VerificationDateTested},
      {"EstTestHrs", "Correct", "EstTestHrs", Right::VerificationEstimatedHours},
      {"ActTestHrs", "Correct", "ActTestHrs", Right::VerificationActualHours},
      {"TEXEDate", "Correct", "EXE Date", Right::VerificationFileInformation},
      {"TEXETime", "Correct", "EXE Time", Right::VerificationFileInformation},
      {"TEXESize", "Correct", "EXE Size", Right::VerificationFileInformation},
      {"TNotes", "Correct", "Tester Notes", Right::VerificationNotes},
  };
  return fields;
}

// Matches the control name exactly, letter case included: "summary" finds nothing while "Summary"
// finds its row. A name not in the list, such as the key control "ProgName", gives null.
const DefectControlField *FindDefectControl(const QString &control) {
  TRACE_ROUTINE("bugdef", "FindDefectControl");
  for (const DefectControlField &row : DefectControlFields())
    if (control == QLatin1String(row.control))
      return &row;
  return nullptr;
}

// Table and field are both compared without regard to letter case. When two controls edit one
// field, the earlier row is returned. For example, "correct" with "exe date" gives PEXEDate and
// never TEXEDate, because the Correction rows come before the Verification rows.
const DefectControlField *FindDefectControlOfField(const QString &table, const QString &field) {
  TRACE_ROUTINE("bugdef", "FindDefectControlOfField");
  for (const DefectControlField &row : DefectControlFields())
    if (table.compare(QLatin1String(row.table), Qt::CaseInsensitive) == 0 &&
        field.compare(QLatin1String(row.field), Qt::CaseInsensitive) == 0)
      return &row;
  return nullptr;
}
