#pragma once
// "Find Defects": which field to look in, the text to look for and whether to look in
// the current release only or in every release of the current product.

#include "mainwin/defect_search.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;

class TFindForm : public QDialog {
  Q_OBJECT
public:
  // Filled from the last search.
  explicit TFindForm(const SearchState &last, QWidget *parent = nullptr);
  // What the window shows now; "&Search" accepts it.
  SearchState search() const;

private:
  QComboBox *fieldList_;
  QLineEdit *searchText_;
  QButtonGroup *scopeGroup_;
};
