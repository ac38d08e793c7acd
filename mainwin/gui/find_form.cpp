/*
 * Builds the Find Defects dialog from the previous SearchState and reads the user's choices back
 * as a new one. The constructor fills a combo box with the search field names, a line edit with
 * the last text and a radio group whose button ids are SearchScope values. search() casts the
 * combo index and the checked id straight back to the enums, so the order of SearchFieldNames must
 * match SearchField and each button id must be its scope.
 */
#include "mainwin/gui/find_form.h"

#include "base/call_trace.h"
#include "app/gui/dialog_buttons.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr int SearchTextLength = 80;
}

TFindForm::TFindForm(const SearchState &last, QWidget *parent) : QDialog(parent) {
  TRACE_ROUTINE("finddlg", "TFindForm.FormCreate");
  setObjectName(QStringLiteral("FindForm"));
  setWindowTitle(QStringLiteral("Find Defects"));

  fieldList_ = new QComboBox;
  fieldList_->setObjectName(QStringLiteral("FieldList"));
  fieldList_->setEditable(false);
  fieldList_->addItems(SearchFieldNames());
  // The SearchField value is used as the combo index; search() casts the index back the same way.
  fieldList_->setCurrentIndex(static_cast<int>(last.field));

  searchText_ = new QLineEdit(last.text);
  searchText_->setObjectName(QStringLiteral("SearchText"));
  // The text is capped at 80 characters, so a longer last search is cut when shown.
  searchText_->setMaxLength(SearchTextLength);
  searchText_->setMinimumWidth(280);

  auto *fields = new QFormLayout;
  fields->setRowWrapPolicy(QFormLayout::WrapAllRows);
  fields->addRow(QStringLiteral("Field to Search In:"), fieldList_);
  fields->addRow(QStringLiteral("Text to Search For:"), searchText_);

  auto *scopeBox = new QGroupBox(QStringLiteral(" Search Scope "));
  scopeBox->setObjectName(QStringLiteral("ScopeGroup"));
  auto *scopeLayout = new QVBoxLayout(scopeBox);
  scopeGroup_ = new QButtonGroup(this);
  const std::pair<SearchScope, const char *> scopes[] = {
      {SearchScope::CurrentRelease, "Search only in current release"},
      {SearchScope::AllReleases, "Search all releases in current product"},
  };
  for (const auto &[scope, caption] : scopes) {
    auto *choice = new QRadioButton(QString::fromLatin1(caption));
    // Each radio's id is its SearchScope value, which checkedId returns to search().
    scopeGroup_->addButton(choice, static_cast<int>(scope));
    scopeLayout->addWidget(choice);
  }
  scopeGroup_->button(static_cast<int>(last.scope))->setChecked(true);

  QDialogButtonBox *buttons = DialogButtons(*this, QStringLiteral("&Search"), QStringLiteral("SearchBtn"));

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(scopeBox);
  layout->addWidget(buttons);
  // Focus starts in the text so the user can type at once.
  searchText_->setFocus();
}

SearchState TFindForm::search() const {
  SearchState state;
  state.text = searchText_->text();
  state.field = static_cast<SearchField>(fieldList_->currentIndex());
  state.scope = static_cast<SearchScope>(scopeGroup_->checkedId());
  return state;
}
