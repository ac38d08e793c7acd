#pragma once
// "View Colors": which field colours the rows of the program list or of the defect
// list, and whether overdue defects are drawn in bold.

#include <QDialog>

class QButtonGroup;
class QCheckBox;

// The list whose colours the window sets.
enum class ColorViewList { Programs, Defects };

class TColorViewForm : public QDialog {
  Q_OBJECT
public:
  // scheme: programs 0 none, 1 by status; defects 0 none, 1 by status, 2 by nature,
  // 3 by severity. The bold flag is offered for the defect list only.
  TColorViewForm(ColorViewList list, int scheme, bool overdueBold, QWidget *parent = nullptr);
  // The choice shown; the scheme given when none of the choices was (a value no choice
  // stands for) and the user picked none.
  int scheme() const;
  bool overdueBold() const;

private:
  QButtonGroup *schemeGroup_;
  QCheckBox *overdueBold_;
  int givenScheme_;
};
